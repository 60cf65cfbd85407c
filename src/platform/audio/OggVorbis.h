#pragma once
// Ogg Vorbis reading over libvorbisfile: a decoder on a file or on bytes in memory, giving
// interleaved signed 16-bit frames of one or two channels, and whole-sound decoding.
//
// A Decoder is used by one thread at a time (the stream worker owns the decoders of the music
// it plays); the functions here keep no shared state.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::ogg {

struct Format {
  int channels = 0;     // 1 or 2
  int32_t rate = 0;     // frames per second
  int64_t frames = -1;  // length of the stream; -1 when it cannot be known without decoding
};

inline double framesToMs(int64_t frames, int32_t rate) {
  return rate > 0 ? double(frames) * 1000.0 / double(rate) : 0.0;
}
inline int64_t msToFrames(int64_t ms, int32_t rate) { return ms * int64_t(rate) / 1000; }

class Decoder {
 public:
  // Nullptr (and `error` set) when the file cannot be opened or is not a Vorbis stream of one
  // or two channels.
  static std::unique_ptr<Decoder> openFile(const std::string& path, std::string* error = nullptr);
  // The bytes must stay alive and unchanged as long as the decoder.
  static std::unique_ptr<Decoder> openMemory(std::span<const uint8_t> bytes,
                                             std::string* error = nullptr);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  const Format& format() const { return format_; }

  // Decodes up to `maxFrames` frames into `out` (room for maxFrames × channels samples).
  // Returns the frames written; 0 at the end of the stream; -1 when the stream is damaged or
  // changes its channel count or rate (the stream then counts as ended).
  int64_t read(int16_t* out, int64_t maxFrames);
  // Moves to a frame from the start; false when the stream cannot seek there.
  bool seek(int64_t frame);

 private:
  struct Impl;
  explicit Decoder(std::unique_ptr<Impl> impl);
  bool init(std::string* error);

  std::unique_ptr<Impl> impl_;
  Format format_;
};

struct Pcm {
  int channels = 0;
  int32_t rate = 0;
  std::vector<int16_t> samples;  // interleaved
  int64_t frames() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
};

// The largest sound decoded whole (bytes of 16-bit samples): ten minutes of 48 kHz stereo.
inline constexpr size_t kMaxDecodedBytes = size_t(48000) * 2 * 2 * 600;

// Decodes a whole stream. nullopt (and `error` set) when the bytes are not a readable stream
// of one or two channels, hold no sample, or decode to more than kMaxDecodedBytes.
std::optional<Pcm> decodeAll(std::span<const uint8_t> bytes, std::string* error = nullptr);

}  // namespace platform::ogg

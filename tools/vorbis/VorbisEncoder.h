#pragma once
// Encodes float samples as an Ogg Vorbis stream. Used by the sound synthesiser that makes the
// sample game's sounds and by the tests that need sound files without committing any.
#include <cstdint>
#include <string>
#include <vector>

namespace vorbistool {

struct VorbisSettings {
  int channels = 1;
  int rate = 44100;
  float quality = 0.1f;  // the encoder's VBR quality, -0.1 to 1
  int serial = 12345;    // the Ogg stream's serial number
  std::string encoderTag;  // an "ENCODER" comment when not empty
};

// `samples` holds the frames interleaved (channel after channel within each frame). Throws
// std::runtime_error when the encoder refuses the settings.
std::vector<uint8_t> encodeVorbis(const std::vector<float>& samples, const VorbisSettings& settings);

}  // namespace vorbistool

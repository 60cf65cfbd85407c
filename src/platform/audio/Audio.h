#pragma once
// Sound playback: sounds (decoded whole, or streamed from a file while they play), playback
// handles and the device that mixes them.
//
// Threads. Every function of this interface is called on the main thread. A back end may play
// and decode on threads of its own, but it never calls into the program from them: the end of a
// playback is queued and handed out by AudioDevice::update, which the frame loop calls once
// between frames. So a completion handler runs on the main thread and may play, stop or seek
// any sound, like any other engine code.
//
// Units. Positions and lengths are milliseconds into the sound's data. A position given to the
// device is used in whole milliseconds (truncated toward zero; negative and NaN count as 0).
//
// Handles. The program owns the handles `play` gives: releasing the last reference to one stops
// its playback, without a completion. At most kMaxVoices handles play at once; a handle stops
// counting when it is stopped or released, or when its playback reaches its end, and `play`
// refuses a new one while the limit is reached.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kMaxVoices = 32;
inline constexpr double kMaxVolume = 16;
// The repetition count the engine passes to loop a sound "forever".
inline constexpr int32_t kLoopForever = 100000000;

// Volume (0 silent, 1 full, at most kMaxVolume) and pan (-1 left .. 1 right). Copied into a
// handle when assigned; see `sanitized` for values out of range.
struct SoundTransform {
  double volume = 1;
  double pan = 0;
};

struct PlayRequest {
  // Where the first pass starts. Later passes start at the beginning of the sound.
  double startMs = 0;
  // Passes after the first: 0 plays once; kLoopForever loops for any practical purpose.
  int32_t repeats = 0;
  SoundTransform transform{};
  // The caller's channel number. Only recorded (by the null back end); playback ignores it.
  int32_t channel = -1;
};

// A sound resource. A sound with no data (its file could not be opened or decoded, or it was
// closed) is still a valid object: its `play` gives no handle and its length is 0.
class Sound {
 public:
  virtual ~Sound() = default;
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  const std::string& name() const { return name_; }
  bool streamed() const { return streamed_; }
  virtual bool hasData() const = 0;
  // Length of one pass; 0 without data.
  virtual double lengthMs() const = 0;
  // Releases the data. Handles still playing this sound are stopped first (without a
  // completion); later plays give no handle.
  virtual void close() = 0;

 protected:
  Sound(std::string name, bool streamed) : name_(std::move(name)), streamed_(streamed) {}

 private:
  std::string name_;
  bool streamed_;
};

// One playback of a sound.
class SoundHandle {
 public:
  using CompleteHandler = std::function<void()>;

  virtual ~SoundHandle() = default;
  SoundHandle(const SoundHandle&) = delete;
  SoundHandle& operator=(const SoundHandle&) = delete;

  // Milliseconds into the sound where playback is now (within the current pass). 0 once the
  // handle is stopped; the sound's length once playback has reached its end.
  virtual double position() const = 0;
  // Moves playback within the current pass; a position at or past the end ends the pass. Does
  // nothing on a handle that is stopped or has ended.
  virtual void setPosition(double ms) = 0;
  virtual SoundTransform transform() const = 0;
  virtual void setTransform(const SoundTransform& transform) = 0;
  // Stops at once. A stopped handle never calls its completion handler, even when its end had
  // already been reached and the completion was waiting for the next update.
  virtual void stop() = 0;
  // Neither stopped nor ended.
  virtual bool playing() const = 0;

  // Called once, on the main thread from AudioDevice::update, when playback after all
  // repetitions has reached its end. Replacing or clearing it is allowed at any time,
  // including from inside the handler. The handler is released after its call (or with the
  // handle), so one that holds its own handle keeps the handle alive until then.
  void setCompleteHandler(CompleteHandler handler) { onComplete_ = std::move(handler); }
  bool hasCompleteHandler() const { return bool(onComplete_); }

 protected:
  SoundHandle() = default;
  // For back ends: runs the handler (at most once per handle).
  void runCompleteHandler();

 private:
  CompleteHandler onComplete_;
  bool completed_ = false;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Which back end this is ("openal", "null"), for traces and tests.
  virtual std::string_view kind() const = 0;

  // Decodes Ogg Vorbis bytes whole into a sound played from memory (effects). Never null:
  // data that cannot be decoded gives a sound without data and one trace line.
  virtual std::shared_ptr<Sound> loadSound(std::string name, std::span<const uint8_t> bytes) = 0;
  // Opens an Ogg Vorbis file as a sound decoded while it plays (music). Only the stream's
  // headers and its length are read here (a few pages of the file); each playback opens the
  // file again for itself. Never null: a file that cannot be opened gives a sound without data.
  virtual std::shared_ptr<Sound> openStream(const std::string& path) = 0;

  // Starts a playback. None when the sound has no data, belongs to another device, or
  // kMaxVoices handles already play.
  virtual std::shared_ptr<SoundHandle> play(const std::shared_ptr<Sound>& sound,
                                            const PlayRequest& request) = 0;
  virtual int playingCount() const = 0;

  // The device's own global volume, applied on top of every handle's volume.
  virtual double masterVolume() const = 0;
  virtual void setMasterVolume(double volume) = 0;

  // Called by the frame loop once per frame, between frames, with the game time that passed
  // since the last call. The null back end plays on that clock; real back ends play in real
  // time and ignore it. Then every completion that came due is handed to its handler, in the
  // order the playbacks ended. Returns how many handlers ran.
  virtual int update(double elapsedMs) = 0;

 protected:
  AudioDevice() = default;
};

// The device the program plays on: OpenAL on the default output, or, when no output device
// opens, the silent null back end (one trace line says so).
std::unique_ptr<AudioDevice> openAudioDevice();

// A position as the back ends use it: whole milliseconds, never negative.
int64_t wholeMs(double ms);
// A transform as the back ends apply it: volume within 0..kMaxVolume, pan within -1..1, NaN as
// the neutral value (volume 0, pan 0).
SoundTransform sanitized(const SoundTransform& transform);

}  // namespace platform

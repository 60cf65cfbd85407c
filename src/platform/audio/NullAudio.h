#pragma once
// The null sound back end: plays nothing and opens no device, but keeps every playback's
// position on a virtual clock that advances only by the game time given to `update`, ends
// playbacks when that clock reaches their end, and records every call that changes something.
// Headless runs and tests play on it; the program falls back to it when no output device
// opens. Everything here runs on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

namespace platform {

// One recorded call. `handle` numbers playbacks 1, 2, … in the order they were started.
struct NullAudioCall {
  enum class Kind {
    Load,          // sound, lengthMs (0: no data)
    OpenStream,    // sound, lengthMs (0: no data)
    Close,         // sound
    Play,          // handle, sound, channel, startMs, repeats, volume, pan
    Refused,       // sound, channel: play gave no handle (no data, or every voice busy)
    Stop,          // handle, positionMs (where it stood)
    Seek,          // handle, positionMs (the new position)
    Transform,     // handle, volume, pan
    MasterVolume,  // volume
    Complete,      // handle, timeMs is when playback ended
  };
  Kind kind;
  double timeMs = 0;  // the virtual clock at the call
  int32_t handle = 0;
  std::string sound{};
  int32_t channel = -1;
  double positionMs = 0;  // startMs for Play, lengthMs for Load and OpenStream
  int32_t repeats = 0;
  double volume = 0;
  double pan = 0;

  // One line, for example "120 play #3 sound-12 ch 1 from 0 x0 vol 0.8 pan 0".
  std::string text() const;
};

class NullAudio final : public AudioDevice {
 public:
  // `recording` false keeps no call log (the program's silent fallback runs for hours).
  explicit NullAudio(bool recording = true);
  ~NullAudio() override;

  std::string_view kind() const override { return "null"; }

  // The length is read from the stream's headers; nothing is decoded.
  std::shared_ptr<Sound> loadSound(std::string name, std::span<const uint8_t> bytes) override;
  std::shared_ptr<Sound> openStream(const std::string& path) override;
  // A sound of a given length, for tests and for runs without sound files. A length of 0 or
  // less gives a sound without data.
  std::shared_ptr<Sound> makeSound(std::string name, double lengthMs, bool streamed = false);

  std::shared_ptr<SoundHandle> play(const std::shared_ptr<Sound>& sound,
                                    const PlayRequest& request) override;
  int playingCount() const override;
  double masterVolume() const override;
  void setMasterVolume(double volume) override;
  int update(double elapsedMs) override;

  // The virtual clock: the sum of the game time given to `update`.
  double nowMs() const;
  const std::vector<NullAudioCall>& calls() const;
  std::vector<std::string> callLines() const;
  void clearCalls();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform

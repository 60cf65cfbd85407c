#pragma once
// The sound back end on OpenAL (OpenAL Soft): effects decoded whole into one buffer each, music
// decoded from its file while it plays, kMaxVoices sources made once at start.
//
// One worker thread keeps every playing source fed: it decodes music in chunks, queues further
// passes of looped effects, and notices when a playback has reached its end. It never calls the
// program: ends go into a queue that `update` empties on the main thread. The main thread
// starts, stops, seeks and sets volumes directly; each playback's source is touched under that
// playback's own lock, which the worker holds only around OpenAL calls, never while decoding.
//
// Only one OpenAL device is open in a process at a time (OpenAL has one current context):
// `open` gives none while another device, or a sound made by one, is still alive.
#include <memory>

#include "platform/audio/Audio.h"

namespace platform {

class OpenALAudio final : public AudioDevice {
 public:
  // Opens the default output device (or the named one). None when no device opens; the caller
  // then plays on the null back end.
  static std::unique_ptr<OpenALAudio> open(const char* deviceName = nullptr);
  ~OpenALAudio() override;

  std::string_view kind() const override { return "openal"; }

  std::shared_ptr<Sound> loadSound(std::string name, std::span<const uint8_t> bytes) override;
  std::shared_ptr<Sound> openStream(const std::string& path) override;
  std::shared_ptr<SoundHandle> play(const std::shared_ptr<Sound>& sound,
                                    const PlayRequest& request) override;
  int playingCount() const override;
  double masterVolume() const override;
  void setMasterVolume(double volume) override;
  // Hands out the completions the worker has queued; `elapsedMs` is not used.
  int update(double elapsedMs) override;

  struct State;

 private:
  explicit OpenALAudio(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace platform

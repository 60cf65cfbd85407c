#pragma once
// Sound resources and the engine's 32 sound channels. A preloaded sound (an effect) is decoded
// whole when its atlas becomes active and released when the atlas is unloaded; a streamed sound
// (music) opens its file the first time it plays and keeps it. A channel plays at most one sound
// at a time at its volume times the master volume, can loop it, pause and resume it, and fade it
// over game time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "virelon/models/Resource.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::models {

class Sound : public Resource {
 public:
  // `type` is not used: the files are Ogg Vorbis ("ogg") whatever the data names.
  Sound(int32_t ID, std::string name, bool streaming, bool looping, double panning, double volume,
        const std::string& type, int32_t atlasID);

  void loadGraphics() override;
  void unloadGraphics() override;
  std::shared_ptr<platform::Sound> getStreamingSource() const;
  // Plays the source once (loop: over and over) from `position` ms; none when it cannot play.
  std::shared_ptr<platform::SoundHandle> play(int32_t channelNum = -1, double position = 0);
  std::shared_ptr<platform::SoundHandle> loop(int32_t channelNum = -1, double position = 0);
  // Stops every channel that last started this sound's source.
  void stopInstances();

  bool streaming;
  bool looping;
  double panning;
  double volume;
  std::string ext = "ogg";
  std::shared_ptr<platform::Sound> src;

 private:
  std::shared_ptr<platform::SoundHandle> start(int32_t channelNum, double position, int32_t repeats);
};

using SoundPtr = std::shared_ptr<Sound>;

class SoundChannel : public std::enable_shared_from_this<SoundChannel> {
 public:
  explicit SoundChannel(int32_t channelNum);

  std::shared_ptr<platform::SoundHandle> playSound(const SoundPtr& clip);
  std::shared_ptr<platform::SoundHandle> loopSound(const SoundPtr& clip);
  void stopSound();
  void setPause(bool pause);
  void setVolume(double volume);
  void fadeInSound(double seconds) { fadeSound(seconds, 1); }
  void fadeOutSound(double seconds) { fadeSound(seconds, 0); }
  void fadeSound(double seconds, double volume);
  // Completion of a one-shot sound, and of a looping sound's resumed rest.
  void stopped();
  void looped();
  void tweenUpdated();

  std::shared_ptr<platform::Sound> currentSource;
  std::shared_ptr<platform::SoundHandle> currentSound;  // none: the channel is free
  SoundPtr currentClip;
  double volume = 1;
  int32_t channelNum;
  bool looping = false;
  bool paused = false;
  double position = 0;
  platform::SoundTransform transform;
  std::shared_ptr<utils::motion::TweenFloat> tweenVolume;

  static inline double masterVolume = 1;
  static inline bool muted = false;
  // The engine's channels, by number; Sound::stopInstances walks them.
  static inline std::vector<std::shared_ptr<SoundChannel>> channels;
  // The engine's handling of a finished sound. Without one, the channel just becomes free.
  static inline std::function<void(int32_t channelNum)> soundFinished;
  static void resetStatics();

 private:
  std::shared_ptr<platform::SoundHandle> start(const SoundPtr& clip, bool loop);
  void attach(bool loopedHandler);
};

}  // namespace virelon::models

/*
 * Turns sound resources into platform sources and runs the channels that play them. A preloaded
 * clip gets its source in loadGraphics, a streamed one at its first start; both then go through
 * Sound::start, which gives a handle or null. A channel holds that handle with its clip and
 * source, and the handle's completion handler leads back into stopped or looped. Unloading finds
 * the channels to stop through the shared list, by comparing sources. Volume reaches the device
 * through the channel's transform, which setVolume and the fade tween both write.
 */
#include "virelon/models/Sound.h"

#include <cstdio>

#include "core/Lasting.h"
#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Media.h"
#include "virelon/utils/motion/Easing.h"

namespace virelon::models {

// ---- Sound ---------------------------------------------------------------------------------------

Sound::Sound(int32_t id, std::string soundName, bool stream, bool loops, double pan, double vol, const std::string&,
             int32_t atlas)
    : Resource(id, std::move(soundName), -1), streaming(stream), looping(loops), panning(pan), volume(vol) {
  // The base was given -1; the real id has to be in place before isAtlasActive looks the atlas up
  // by it.
  atlasID = atlas;
  // During construction this call resolves to Sound's own loadGraphics, even for an object of a
  // derived class.
  if (isAtlasActive()) loadGraphics();
}

void Sound::loadGraphics() {
  // Graphics come and go with scenes, also when a resource's build loads them.
  const core::lasting::Pause heap;
  if (streaming || !Media::assets || !Media::audio) return;
  const std::string path = "assets/sfx/sound-" + core::formatInt(ID) + "." + ext;
  if (auto file = Media::assets->getSound(path)) src = Media::audio->loadSound(path, file->bytes);
}

void Sound::unloadGraphics() {
  if (streaming || !src) return;
  // Comes first, while src is still set: the channels are matched against it, and none should be
  // playing the source when it closes.
  stopInstances();
  src->close();
  src = nullptr;
}

std::shared_ptr<platform::Sound> Sound::getStreamingSource() const {
  if (!Media::assets || !Media::audio) return nullptr;
  const std::string id = "assets/music/sound-" + core::formatInt(ID) + "." + ext;
  // A file that is not there opens as a sound without data.
  return Media::audio->openStream(Media::assets->getPath(id).value_or(id));
}

std::shared_ptr<platform::SoundHandle> Sound::start(int32_t channelNum, double at, int32_t repeats) {
  // The opened stream stays in src for later plays. If nothing could be opened, src is still null
  // and the next start tries again.
  if (streaming && !src) src = getStreamingSource();
  if (!src || !Media::audio) {
    // A game may ask for such a sound on every step: the line is put together on the stack
    // (a name too long for it takes a string).
    char line[256];
    const int n = std::snprintf(line, sizeof line, "Trying to play uninitialized sound: %.*s - %d", int(name.size()),
                                name.data(), int(ID));
    // snprintf returns the length the whole text needs, so 255 characters fit beside the
    // terminator, while 256 or more, or a negative error result, take the string path.
    if (n >= 0 && size_t(n) < sizeof line) {
      core::trace(std::string_view(line, size_t(n)));
    } else {
      core::trace("Trying to play uninitialized sound: " + name + " - " + core::formatInt(ID));
    }
    return nullptr;
  }
  platform::PlayRequest request;
  request.startMs = at;
  request.repeats = repeats;
  request.channel = channelNum;
  return Media::audio->play(src, request);
}

std::shared_ptr<platform::SoundHandle> Sound::play(int32_t channelNum, double at) { return start(channelNum, at, 0); }

std::shared_ptr<platform::SoundHandle> Sound::loop(int32_t channelNum, double at) {
  return start(channelNum, at, platform::kLoopForever);
}

void Sound::stopInstances() {
  const auto channels = SoundChannel::channels;  // stopping changes no list, but a handler might
  for (const auto& channel : channels) {
    // The test for a set currentSource keeps idle channels from matching when src itself is null.
    if (channel && channel->currentSource && channel->currentSource == src) channel->stopSound();
  }
}

// ---- SoundChannel --------------------------------------------------------------------------------

SoundChannel::SoundChannel(int32_t number) : channelNum(number), tweenVolume(std::make_shared<utils::motion::TweenFloat>()) {
  tweenVolume->doOnUpdate(std::function<void()>([this] { tweenUpdated(); }));
}

void SoundChannel::attach(bool loopedHandler) {
  if (!currentSound) return;
  // Held weakly because the channel owns the handle and the handle owns this handler: a strong
  // reference would keep both alive. The channel must itself be owned by a shared_ptr, or the
  // handler finds nothing to lock.
  std::weak_ptr<SoundChannel> self = weak_from_this();
  platform::SoundHandle* handle = currentSound.get();
  currentSound->setCompleteHandler([self, handle, loopedHandler] {
    auto channel = self.lock();
    // A handler of a playback the channel no longer holds has nothing to report.
    if (!channel || channel->currentSound.get() != handle) return;
    if (loopedHandler) {
      channel->looped();
    } else {
      channel->stopped();
    }
  });
}

std::shared_ptr<platform::SoundHandle> SoundChannel::start(const SoundPtr& clip, bool loop) {
  if (currentSound) {
    // The handler goes before the stop, so that replacing a sound cannot be reported as its
    // natural end.
    currentSound->setCompleteHandler(nullptr);
    currentSound->stop();
    paused = false;
  }
  if (clip) {
    // The product goes to the clip and, below, to the transform: a master volume of 0.5 and a
    // channel volume of 0.8 give 0.4.
    clip->volume = masterVolume * volume;
    currentClip = clip;
    auto handle = loop ? clip->loop(channelNum) : clip->play(channelNum);
    if (!handle) {
      currentClip = nullptr;
      return nullptr;
    }
    currentSound = std::move(handle);
    transform.volume = volume * masterVolume;
    currentSound->setTransform(transform);
    // False even for a loop: the device repeats that by itself, so a completion here means a real
    // end.
    attach(false);
  }
  position = 0;
  // Read after the start, since a streamed clip may have opened its source only then.
  if (clip) currentSource = clip->src;
  looping = loop;
  return currentSound;
}

std::shared_ptr<platform::SoundHandle> SoundChannel::playSound(const SoundPtr& clip) { return start(clip, false); }
std::shared_ptr<platform::SoundHandle> SoundChannel::loopSound(const SoundPtr& clip) { return start(clip, true); }

void SoundChannel::stopSound() {
  if (!currentSound) return;
  currentSound->setCompleteHandler(nullptr);
  currentSound->stop();
  position = 0;
  currentSource = nullptr;
  currentSound = nullptr;
  paused = false;
}

void SoundChannel::stopped() {
  if (currentSound) currentSound->setCompleteHandler(nullptr);
  if (soundFinished) {
    // The callback takes over here and the handle stays set; this method frees the channel only
    // when no callback is installed.
    soundFinished(channelNum);
  } else {
    currentSound = nullptr;
  }
}

void SoundChannel::looped() {
  if (currentSound) currentSound->setCompleteHandler(nullptr);
  // The resumed rest has run out, so the clip starts again from its beginning, this time repeated
  // by the device.
  loopSound(currentClip);
}

void SoundChannel::setPause(bool pause) {
  if (!currentSound) return;
  if (pause) {
    // Pausing a paused channel keeps the point it will resume from.
    if (paused) return;
    currentSound->setCompleteHandler(nullptr);
    // Read before the stop, while the playback still stands at the point to resume from.
    position = currentSound->position();
    currentSound->stop();
    paused = true;
    return;
  }
  if (!currentSource || !paused || !currentClip) return;
  auto handle = currentClip->play(channelNum, position);
  if (!handle) return;  // it cannot play now: the channel stays paused at its point
  currentSound = std::move(handle);
  currentSound->setTransform(transform);
  // The resumed part plays just once, from its point to the end. For a looping sound the handler
  // then calls looped, which restarts the whole clip.
  attach(looping);
  paused = false;
}

void SoundChannel::setVolume(double v) {
  // Kept even when nothing plays, since start applies it to the next sound.
  volume = v;
  if (!currentSound) return;
  transform.volume = masterVolume * v;
  currentSound->setTransform(transform);
}

void SoundChannel::fadeSound(double seconds, double target) {
  if (!currentSound) return;
  // Starts from the volume in force, so a fade begun during another goes on without a jump. The
  // tween counts milliseconds: 1.5 seconds become 1500.
  tweenVolume->tween(transform.volume, target, utils::motion::Easing::linear(), core::toInt32(seconds * 1000));
}

void SoundChannel::tweenUpdated() {
  transform.volume = tweenVolume->value;
  // The sound may have ended while the fade was still running.
  if (currentSound) currentSound->setTransform(transform);
}

void SoundChannel::resetStatics() {
  masterVolume = 1;
  muted = false;
}

}  // namespace virelon::models

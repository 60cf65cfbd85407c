// The scripting interface's sounds: playing on the first free channel or a given one, pausing,
// stopping, volumes (fractions), fades (seconds; target volumes in percent), positions and
// lengths (milliseconds), and finding sound resources. A channel number outside the engine's
// channels is ignored (a query answers 0).
#include <cmath>

#include "core/Trace.h"
#include "virelon/Data.h"
#include "virelon/engine/Engine.h"
#include "virelon/behavior/Script.h"
#include "virelon/models/Sound.h"

namespace virelon::behavior {

using core::Value;
using models::SoundChannel;

namespace {

// Negative numbers are rejected before the cast to size_t, which would turn them into huge values.
// With 32 channels, 0 to 31 are accepted, while -1 and 32 give null. A slot inside the range may
// be empty too, so callers test the result in every case.
std::shared_ptr<SoundChannel> channelAt(int32_t channel) {
  if (Script::engine == nullptr || channel < 0 || size_t(channel) >= Script::engine->channels.size()) return nullptr;
  return Script::engine->channels[size_t(channel)];
}

// Skips empty slots and walks the engine's live channel list, so the function passed in must not
// add or remove channels.
template <class F>
void eachChannel(F&& f) {
  if (Script::engine == nullptr) return;
  for (const auto& c : Script::engine->channels) {
    if (c) f(*c);
  }
}

// A channel counts as free when its currentSound is null, and the lowest-numbered free one is
// taken. A value that is not a sound, or a missing engine, ends the call silently; the trace
// message appears only when the search finds no free channel.
void playOnFreeChannel(const Value& sound, bool loop) {
  const models::SoundPtr clip = sound.objectAs<models::Sound>();
  if (!clip || Script::engine == nullptr) return;
  for (const auto& c : Script::engine->channels) {
    if (c && c->currentSound == nullptr) {
      if (loop) {
        c->loopSound(clip);
      } else {
        c->playSound(clip);
      }
      // Without this return the clip would start on every free channel.
      return;
    }
  }
  core::trace(loop ? "No channels available to loop sound" : "No channels available to play sound");
}

}  // namespace

void Script::playSound(const Value& sound) { playOnFreeChannel(sound, false); }
void Script::loopSound(const Value& sound) { playOnFreeChannel(sound, true); }

// Here the caller picks the channel, and it is used whether or not it already has a current sound.
void Script::playSoundOnChannel(const Value& sound, int32_t channel) {
  if (auto c = channelAt(channel)) c->playSound(sound.objectAs<models::Sound>());
}
void Script::loopSoundOnChannel(const Value& sound, int32_t channel) {
  if (auto c = channelAt(channel)) c->loopSound(sound.objectAs<models::Sound>());
}
void Script::stopSoundOnChannel(int32_t channel) {
  if (auto c = channelAt(channel)) c->stopSound();
}
void Script::stopAllSounds() {
  eachChannel([](SoundChannel& c) { c.stopSound(); });
}
void Script::pauseSoundOnChannel(int32_t channel) {
  if (auto c = channelAt(channel)) c->setPause(true);
}
void Script::resumeSoundOnChannel(int32_t channel) {
  if (auto c = channelAt(channel)) c->setPause(false);
}

void Script::setVolumeForChannel(double volume, int32_t channel) {
  if (auto c = channelAt(channel)) c->setVolume(volume);
}
// The master volume must be stored first: each channel then has its own unchanged volume set
// again, and that call runs with the new master value in place.
void Script::setVolumeForAllSounds(double volume) {
  SoundChannel::masterVolume = volume;
  eachChannel([](SoundChannel& c) { c.setVolume(c.volume); });
}

void Script::fadeInSoundOnChannel(int32_t channel, double seconds) {
  if (auto c = channelAt(channel)) c->fadeInSound(seconds);
}
void Script::fadeOutSoundOnChannel(int32_t channel, double seconds) {
  if (auto c = channelAt(channel)) c->fadeOutSound(seconds);
}
// Percent becomes a fraction, so 50 is passed on as 0.5. Nothing is clamped here: 150 becomes 1.5.
// setVolumeForChannel, by contrast, expects the fraction itself.
void Script::fadeSoundOnChannel(int32_t channel, double seconds, double volume) {
  if (auto c = channelAt(channel)) c->fadeSound(seconds, volume / 100);
}
void Script::fadeInForAllSounds(double seconds) {
  eachChannel([seconds](SoundChannel& c) { c.fadeInSound(seconds); });
}
void Script::fadeOutForAllSounds(double seconds) {
  eachChannel([seconds](SoundChannel& c) { c.fadeOutSound(seconds); });
}
void Script::fadeForAllSounds(double seconds, double volume) {
  eachChannel([seconds, volume](SoundChannel& c) { c.fadeSound(seconds, volume / 100); });
}

// A result of 0 can mean a bad channel number, a channel with no current sound, or a sound at its
// very start.
double Script::getPositionForChannel(int32_t channel) {
  const auto c = channelAt(channel);
  return c && c->currentSound ? c->currentSound->position() : 0;
}
// NaN and infinity are ignored, and a fraction of a millisecond is cut off, so 1500.9 seeks to
// 1500. The position is not compared with the sound's length here.
void Script::setPositionForChannel(int32_t channel, double position) {
  const auto c = channelAt(channel);
  if (c && c->currentSound && std::isfinite(position)) c->currentSound->setPosition(std::trunc(position));
}

// The length is cut to whole milliseconds, so 2345.8 gives 2345. A value that is not a sound, or a
// sound without a source, gives 0.
int32_t Script::getSoundLength(const Value& sound) {
  const models::SoundPtr clip = sound.objectAs<models::Sound>();
  return clip && clip->src ? int32_t(std::trunc(clip->src->lengthMs())) : 0;
}
// The length comes from the channel's currentSource, whereas the position functions above go
// through currentSound.
int32_t Script::getSoundLengthForChannel(int32_t channel) {
  const auto c = channelAt(channel);
  return c && c->currentSource ? int32_t(std::trunc(c->currentSource->lengthMs())) : 0;
}

// A resource of another kind fails the cast and reads as a null value, just like a missing one.
// getSoundByName applies the same test to the map keyed by name.
Value Script::getSound(int32_t id) {
  auto sound = std::dynamic_pointer_cast<models::Sound>(Data::get().resources.get(id));
  return sound ? Value(sound) : Value();
}
Value Script::getSoundByName(const std::string& name) {
  auto sound = std::dynamic_pointer_cast<models::Sound>(Data::get().resourceMap.get(name));
  return sound ? Value(sound) : Value();
}

}  // namespace virelon::behavior

#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "core/Trace.h"
#include "platform/audio/NullAudio.h"
#include "platform/audio/OpenALAudio.h"

namespace platform {

void SoundHandle::runCompleteHandler() {
  if (completed_) return;
  completed_ = true;
  // Moved out first: the handler may replace itself, and what it captures is released after
  // the one call it will ever get.
  CompleteHandler handler = std::move(onComplete_);
  onComplete_ = nullptr;
  if (handler) handler();
}

int64_t wholeMs(double ms) {
  if (!(ms > 0)) return 0;  // negative and NaN
  if (ms >= 9.0e15) return int64_t(9.0e15);
  return int64_t(std::trunc(ms));
}

SoundTransform sanitized(const SoundTransform& transform) {
  // Comparisons written so that NaN falls to the neutral value.
  SoundTransform out;
  out.volume = transform.volume > 0 ? std::min(transform.volume, kMaxVolume) : 0.0;
  out.pan = transform.pan > -1 ? std::min(transform.pan, 1.0) : (transform.pan <= -1 ? -1.0 : 0.0);
  return out;
}

std::unique_ptr<AudioDevice> openAudioDevice() {
  if (auto device = OpenALAudio::open()) return device;
  core::trace("Sound: no audio output device could be opened; playing silently");
  return std::make_unique<NullAudio>(/*recording=*/false);
}

}  // namespace platform

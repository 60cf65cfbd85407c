#include "platform/audio/AlVoice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::al {
namespace {

ALenum formatFor(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

// The queue kept ahead of playback for a looped decoded sound: at least half a second, so that
// a late worker does not starve it, and at least the current pass and the next one.
int decodedQueueTarget(int64_t passFrames, int32_t rate, int maxEntries) {
  const int64_t wanted = (int64_t(rate) / 2 + passFrames - 1) / std::max<int64_t>(passFrames, 1);
  return int(std::clamp<int64_t>(wanted, 2, maxEntries));
}

}  // namespace

Voice::Voice(std::shared_ptr<AlSound> sound, OpenALAudio::State& owner, int slot, ALuint source,
             const ALuint* streamBuffers, bool stereoAngles)
    : sound_(std::move(sound)),
      owner_(&owner),
      slot_(slot),
      source_(source),
      streamBuffers_{streamBuffers[0], streamBuffers[1], streamBuffers[2], streamBuffers[3]},
      stereoAngles_(stereoAngles),
      streamed_(sound_->streamed()),
      rate_(sound_->rate()),
      length_(sound_->frames()) {
  static_assert(kStreamBuffers == 4, "the initialiser above names each stream buffer");
}

// ---- main thread ----

void Voice::start(int64_t startMs, int64_t repeats, SoundTransform transform) {
  bool endedNow = false;
  {
    std::lock_guard lock(mutex_);
    transform_ = transform;
    applyTransform();
    repeatsLeft_ = repeats;
    const int64_t frame = std::min(ogg::msToFrames(startMs, rate_), length_);
    if (streamed_) {
      seekFrame_ = pendingFrame_ = frame;
      seekPass_ = pendingPass_ = 0;
    } else {
      endedNow = !startDecoded(frame);
    }
  }
  if (endedNow) finished();
}

void Voice::stop() {
  {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Ended) phase_ = Phase::Stopped;  // a completion still waiting is dropped
    if (terminal()) return;
    phase_ = Phase::Stopped;
    clearSource();
  }
  owner_->release(slot_, this);
}

void Voice::abandon() {
  std::lock_guard lock(mutex_);
  if (!terminal()) clearSource();
  phase_ = Phase::Stopped;
}

bool Voice::ended() const {
  std::lock_guard lock(mutex_);
  return phase_ == Phase::Ended;
}

bool Voice::playing() const {
  std::lock_guard lock(mutex_);
  return !terminal();
}

double Voice::position() const {
  std::lock_guard lock(mutex_);
  switch (phase_) {
    case Phase::Stopped: return 0;
    case Phase::Ended: return ogg::framesToMs(length_, rate_);
    case Phase::Starting: return ogg::framesToMs(pendingFrame_, rate_);
    case Phase::Playing: break;
  }
  int heard = -1;
  return ogg::framesToMs(locate(&heard), rate_);
}

void Voice::setPosition(double ms) {
  bool endedNow = false;
  {
    std::lock_guard lock(mutex_);
    if (terminal()) return;
    const int64_t frame = std::min(ogg::msToFrames(wholeMs(ms), rate_), length_);
    int heard = -1;
    if (phase_ == Phase::Playing) locate(&heard);
    if (streamed_) {
      // The worker decodes from the new place; until it plays, the new place is reported.
      const int64_t pass = heard >= 0 ? entries_[size_t(heard)].pass
                                      : (phase_ == Phase::Playing ? queuedPass_ : pendingPass_);
      clearSource();
      seekFrame_ = pendingFrame_ = frame;
      seekPass_ = pendingPass_ = pass;
      ++generation_;
      phase_ = Phase::Starting;
    } else {
      // Passes queued after the one heard go back to the count; the heard one restarts there.
      if (heard >= 0) repeatsLeft_ += entryCount_ - 1 - heard;
      clearSource();
      endedNow = !startDecoded(frame);
    }
  }
  if (endedNow) finished();
  else if (streamed_) owner_->notifyWorker();
}

SoundTransform Voice::transform() const {
  std::lock_guard lock(mutex_);
  return transform_;
}

void Voice::setTransform(const SoundTransform& transform) {
  std::lock_guard lock(mutex_);
  transform_ = sanitized(transform);
  if (!terminal()) applyTransform();
}

// ---- worker ----

void Voice::service(Staging& staging) {
  if (streamed_) serviceStream(staging);
  else serviceDecoded();
}

void Voice::serviceDecoded() {
  {
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::Playing) return;
    reclaimProcessed();
    queueDecodedPasses();
    if (entryCount_ > 0) {
      kick();
      return;
    }
    endLocked();
  }
  finished();
}

void Voice::serviceStream(Staging& staging) {
  uint64_t generation = 0;
  int64_t seekTo = -1;
  {
    std::lock_guard lock(mutex_);
    if (terminal()) return;
    if (seekFrame_ < 0 && !decoder_) return;  // not started yet
    generation = generation_;
    if (seekFrame_ >= 0) {
      seekTo = seekFrame_;
      seekFrame_ = -1;
      repeatsLeft_ += passIndex_ - seekPass_;  // passes the decoder began beyond the one sought in
      passIndex_ = seekPass_;
    }
  }
  // The file is opened here rather than on the main thread: reading its headers may take a while.
  if (!decoder_) decoder_ = ogg::Decoder::openFile(sound_->path());
  if (!decoder_) {
    {
      std::lock_guard lock(mutex_);
      if (terminal() || generation != generation_) return;
      endLocked();
    }
    finished();
    return;
  }
  if (seekTo >= 0) {
    passDone_ = seekTo >= length_ || !decoder_->seek(seekTo);
    decodeFrame_ = seekTo;
  }

  const int channels = decoder_->format().channels;
  const int64_t chunkFrames = std::max<int64_t>(rate_ / 4, 1024);  // a quarter second per buffer
  staging.samples.resize(size_t(chunkFrames * channels));

  for (int i = 0; i <= kStreamBuffers; ++i) {
    ALuint buffer = 0;
    {
      std::lock_guard lock(mutex_);
      if (terminal() || generation != generation_) return;
      reclaimProcessed();
      buffer = freeStreamBuffer();
      if (buffer == 0) {
        kick();
        return;
      }
    }
    int64_t chunkStart = 0;
    int64_t chunkPass = 0;
    const int64_t frames = decodeChunk(staging, chunkFrames, chunkStart, chunkPass);
    {
      std::lock_guard lock(mutex_);
      if (terminal() || generation != generation_) return;  // stopped or moved while decoding
      if (frames > 0) {
        alBufferData(buffer, formatFor(channels), staging.samples.data(),
                     ALsizei(frames * channels * int64_t(sizeof(int16_t))), ALsizei(rate_));
        queue(buffer, frames, chunkStart, chunkPass);
        kick();  // the first quarter second is enough to start on
        continue;
      }
      if (entryCount_ > 0) {  // no more data: let what is queued play out
        kick();
        return;
      }
      endLocked();
    }
    finished();
    return;
  }
}

int64_t Voice::decodeChunk(Staging& staging, int64_t maxFrames, int64_t& chunkStart, int64_t& chunkPass) {
  for (;;) {
    if (passDone_) {
      {
        std::lock_guard lock(mutex_);
        if (repeatsLeft_ <= 0) return 0;
        --repeatsLeft_;
      }
      if (!decoder_->seek(0)) return 0;
      ++passIndex_;
      decodeFrame_ = 0;
      passDone_ = false;
    }
    chunkStart = decodeFrame_;
    chunkPass = passIndex_;
    const int64_t got = decoder_->read(staging.samples.data(), maxFrames);
    if (got > 0) {
      decodeFrame_ += got;
      return got;
    }
    passDone_ = true;
    if (got < 0 || decodeFrame_ == 0) {
      // Damaged, or a pass that gave nothing: looping it again would never make progress.
      std::lock_guard lock(mutex_);
      repeatsLeft_ = 0;
    }
  }
}

// ---- either thread, without the lock ----

void Voice::finished() {
  owner_->release(slot_, this);
  owner_->pushCompleted(shared_from_this());
}

// ---- with mutex_ held ----

void Voice::clearSource() {
  alSourceStop(source_);
  alSourceRewind(source_);
  alSourcei(source_, AL_BUFFER, 0);
  entryCount_ = 0;
}

void Voice::applyTransform() {
  alSourcef(source_, AL_GAIN, float(transform_.volume));
  const float pan = float(transform_.pan);
  if (sound_->channels() == 1) {
    // A mono source is placed on a half circle in front of the listener.
    alSource3f(source_, AL_POSITION, pan, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - pan * pan)));
  } else if (stereoAngles_) {
    // Both channels turn toward the side of the pan; at ±1 they meet at that side.
    constexpr float kSide = std::numbers::pi_v<float> / 2;
    constexpr float kSpread = std::numbers::pi_v<float> / 6;
    const float target = pan >= 0 ? -kSide : kSide;
    const float t = std::abs(pan);
    const float angles[2] = {kSpread + (target - kSpread) * t, -kSpread + (target + kSpread) * t};
    alSourcefv(source_, AL_STEREO_ANGLES, angles);
  }
}

void Voice::reclaimProcessed() {
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  const int n = std::min<int>(processed, entryCount_);
  if (n <= 0) return;
  ALuint done[kMaxEntries];
  alSourceUnqueueBuffers(source_, n, done);
  std::copy(entries_.begin() + n, entries_.begin() + entryCount_, entries_.begin());
  entryCount_ -= n;
}

void Voice::queue(ALuint buffer, int64_t frames, int64_t soundStart, int64_t pass) {
  alSourceQueueBuffers(source_, 1, &buffer);
  entries_[size_t(entryCount_++)] = Entry{buffer, frames, soundStart, pass};
  queuedEnd_ = soundStart + frames;
  queuedPass_ = pass;
}

void Voice::queueDecodedPasses() {
  const int target = decodedQueueTarget(length_, rate_, kMaxEntries);
  while (repeatsLeft_ > 0 && entryCount_ < target) {
    queue(sound_->buffer(), length_, 0, 0);
    --repeatsLeft_;
  }
}

bool Voice::startDecoded(int64_t frame) {
  if (frame >= length_) {  // the first pass is already over
    if (repeatsLeft_ <= 0) {
      endLocked();
      return false;
    }
    --repeatsLeft_;
    frame = 0;
  }
  queue(sound_->buffer(), length_, 0, 0);
  queueDecodedPasses();
  alSourcei(source_, AL_SAMPLE_OFFSET, ALint(frame));
  alSourcePlay(source_);
  phase_ = Phase::Playing;
  return true;
}

int64_t Voice::locate(int* heard) const {
  *heard = -1;
  if (entryCount_ == 0) return queuedEnd_;
  ALint state = 0;
  ALint offset = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  *heard = entryCount_ - 1;
  if (state == AL_STOPPED) return queuedEnd_;  // everything queued has played
  // The offset counts from the start of the oldest entry still queued.
  int64_t before = 0;
  for (int i = 0; i < entryCount_; ++i) {
    const Entry& e = entries_[size_t(i)];
    if (offset < before + e.frames) {
      *heard = i;
      return e.soundStart + (offset - before);
    }
    before += e.frames;
  }
  return queuedEnd_;
}

void Voice::kick() {
  if (entryCount_ == 0) return;
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (phase_ == Phase::Starting || state != AL_PLAYING) alSourcePlay(source_);
  phase_ = Phase::Playing;
}

ALuint Voice::freeStreamBuffer() const {
  for (ALuint b : streamBuffers_) {
    const bool used = std::any_of(entries_.begin(), entries_.begin() + entryCount_,
                                  [&](const Entry& e) { return e.buffer == b; });
    if (!used) return b;
  }
  return 0;
}

void Voice::endLocked() {
  phase_ = Phase::Ended;
  clearSource();
}

}  // namespace platform::al

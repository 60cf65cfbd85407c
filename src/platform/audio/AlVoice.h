#pragma once
// Internals of the OpenAL back end, shared by OpenALAudio.cpp and AlVoice.cpp: the context,
// the two kinds of sound, one playback (a voice on one source) and the device state.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/OggVorbis.h"
#include "platform/audio/OpenALAudio.h"

namespace platform::al {

// The output device and its context. Kept alive by everything that holds OpenAL objects, so
// that buffers can be deleted whatever is destroyed first.
struct Context {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool stereoAngles = false;  // AL_EXT_STEREO_ANGLES: pan for stereo sources
  ~Context();
};

// A sound of this back end. Decoded: one buffer with the whole sound. Streamed: a file that
// each playback opens for itself on the worker.
class AlSound final : public Sound {
 public:
  AlSound(std::string name, bool streamed, std::weak_ptr<OpenALAudio::State> owner,
          std::shared_ptr<Context> context);
  ~AlSound() override;

  bool hasData() const override { return frames_ > 0; }
  double lengthMs() const override { return ogg::framesToMs(frames_, rate_); }
  void close() override;

  // Decoded sounds: takes the samples into a new buffer. Streamed: the file's format.
  bool setDecoded(const ogg::Pcm& pcm);
  void setStream(std::string path, const ogg::Format& format);

  bool belongsTo(const std::shared_ptr<OpenALAudio::State>& state) const { return owner_.lock() == state; }
  ALuint buffer() const { return buffer_; }
  const std::string& path() const { return path_; }
  int channels() const { return channels_; }
  int32_t rate() const { return rate_; }
  int64_t frames() const { return frames_; }

 private:
  std::weak_ptr<OpenALAudio::State> owner_;
  std::shared_ptr<Context> context_;
  ALuint buffer_ = 0;
  std::string path_;
  int channels_ = 0;
  int32_t rate_ = 0;
  int64_t frames_ = 0;
};

class Handle;

// Scratch memory of the worker, reused for every chunk it decodes.
struct Staging {
  std::vector<int16_t> samples;
};

// One playback on one source: the part shared with the worker. It holds nothing of the
// program's (the completion handler lives in Handle, on the main thread), so it may be
// destroyed on either thread.
class Voice final : public std::enable_shared_from_this<Voice> {
 public:
  static constexpr int kStreamBuffers = 4;

  // `streamBuffers` are the source's own kStreamBuffers buffers for music.
  Voice(std::shared_ptr<AlSound> sound, OpenALAudio::State& owner, int slot, ALuint source,
        const ALuint* streamBuffers, bool stereoAngles);

  // Main thread, right after the voice took its slot: starts a decoded sound at once, or hands
  // a stream's start to the worker. May end the voice at once (a start at the very end).
  void start(int64_t startMs, int64_t repeats, SoundTransform transform);
  // Worker: keeps the source fed and notices the end.
  void service(Staging& staging);
  // Device shutdown, after the worker was joined: cleans the source, no completion.
  void abandon();
  // Reached its end and was not stopped since.
  bool ended() const;
  const AlSound* sound() const { return sound_.get(); }

  // Main thread; SoundHandle's operations.
  double position() const;
  void setPosition(double ms);
  SoundTransform transform() const;
  void setTransform(const SoundTransform& transform);
  void stop();
  bool playing() const;

  // The program's handle, main thread only (set by `play`, read when a completion is handed out).
  std::weak_ptr<Handle> handle;

 private:
  enum class Phase { Starting, Playing, Ended, Stopped };
  struct Entry {
    ALuint buffer;
    int64_t frames;
    int64_t soundStart;  // frame of the sound where this entry begins
    int64_t pass;        // music: which pass of the sound this entry belongs to
  };
  static constexpr int kMaxEntries = 8;

  // These run with mutex_ held.
  bool terminal() const { return phase_ == Phase::Ended || phase_ == Phase::Stopped; }
  void clearSource();
  void applyTransform();
  void reclaimProcessed();
  void queue(ALuint buffer, int64_t frames, int64_t soundStart, int64_t pass);
  void queueDecodedPasses();
  bool startDecoded(int64_t frame);  // false: the voice ended instead
  int64_t locate(int* heard) const;  // the frame heard now, and the entry it lies in (-1: none)
  void kick();                       // plays a queue that is not playing (start, or after an underrun)
  ALuint freeStreamBuffer() const;
  void endLocked();

  // Without the lock: gives the slot back and queues the completion (after endLocked).
  void finished();
  void serviceDecoded();
  void serviceStream(Staging& staging);
  int64_t decodeChunk(Staging& staging, int64_t maxFrames, int64_t& chunkStart, int64_t& chunkPass);

  // Fixed for the voice's life.
  const std::shared_ptr<AlSound> sound_;
  OpenALAudio::State* const owner_;  // used only while the voice is not terminal (see ~OpenALAudio)
  const int slot_;
  const ALuint source_;
  const std::array<ALuint, kStreamBuffers> streamBuffers_;
  const bool stereoAngles_;
  const bool streamed_;
  const int32_t rate_;
  const int64_t length_;  // frames of one pass

  mutable std::mutex mutex_;
  // Guarded by mutex_.
  Phase phase_ = Phase::Starting;
  std::array<Entry, kMaxEntries> entries_{};  // mirrors the source's queue, oldest first
  int entryCount_ = 0;
  int64_t queuedEnd_ = 0;    // frame after the last one queued: where playback stands once all played
  int64_t queuedPass_ = 0;   // the pass of that last frame
  int64_t repeatsLeft_ = 0;  // passes not queued (decoded) or not begun by the decoder (music)
  SoundTransform transform_;
  // Music: a start or seek the worker has not taken yet, and what to report until it plays.
  int64_t seekFrame_ = -1;
  int64_t seekPass_ = 0;
  int64_t pendingFrame_ = 0;
  int64_t pendingPass_ = 0;
  uint64_t generation_ = 0;  // bumped by every seek: a chunk decoded before it is dropped

  // Worker only (music).
  std::unique_ptr<ogg::Decoder> decoder_;
  int64_t decodeFrame_ = 0;
  int64_t passIndex_ = 0;   // the pass the decoder is in
  bool passDone_ = false;   // the decoder reached the end of that pass
};

// The handle the program holds. Dropping its last reference stops the playback.
class Handle final : public SoundHandle {
 public:
  explicit Handle(std::shared_ptr<Voice> voice) : voice_(std::move(voice)) {}
  ~Handle() override { voice_->stop(); }

  double position() const override { return voice_->position(); }
  void setPosition(double ms) override { voice_->setPosition(ms); }
  SoundTransform transform() const override { return voice_->transform(); }
  void setTransform(const SoundTransform& transform) override { voice_->setTransform(transform); }
  void stop() override { voice_->stop(); }
  bool playing() const override { return voice_->playing(); }
  void deliver() { runCompleteHandler(); }

 private:
  std::shared_ptr<Voice> voice_;
};

}  // namespace platform::al

namespace platform {

struct OpenALAudio::State {
  std::shared_ptr<al::Context> context;
  std::array<ALuint, kMaxVoices> sources{};
  std::array<ALuint, kMaxVoices * al::Voice::kStreamBuffers> streamBuffers{};
  double master = 1;

  // Which voice plays on each source. Guarded by slotsMutex.
  mutable std::mutex slotsMutex;
  std::array<std::shared_ptr<al::Voice>, kMaxVoices> slots;

  // Playbacks that reached their end, waiting for the main thread. Guarded by completedMutex.
  std::mutex completedMutex;
  std::vector<std::shared_ptr<al::Voice>> completed;
  std::vector<std::shared_ptr<al::Voice>> delivering;  // main thread only

  // The worker.
  std::mutex wakeMutex;
  std::condition_variable wake;
  bool wakeRequested = false;
  std::atomic<bool> quit{false};
  std::thread worker;

  // Any thread.
  void release(int slot, const al::Voice* voice);
  void pushCompleted(std::shared_ptr<al::Voice> voice);
  void notifyWorker();
  // Main thread.
  void stopVoicesOf(const Sound* sound);
  // The worker thread's loop.
  void runWorker();
};

}  // namespace platform

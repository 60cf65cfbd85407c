/*
 * Plays sounds on OpenAL through a fixed set of slots, each with its own source. The main thread
 * loads a sound, and play puts a voice for it into a free slot; a worker thread services the
 * slotted voices until none is left, then sleeps. Finished voices go through pushCompleted into a
 * queue that update empties on the calling thread. The threads meet in State: slotsMutex guards
 * the slots, completedMutex the queue, and wakeMutex the worker's wake flag. Sounds hold the
 * context strongly and the state weakly, so they may outlive the device object.
 */
#include "platform/audio/OpenALAudio.h"


#include <chrono>

#include "core/Trace.h"
#include "platform/audio/AlVoice.h"
#include "platform/audio/QuietAudioLogs.h"

namespace platform {
namespace al {
namespace {

// The one live context of the process (see OpenALAudio.h).
std::mutex gLiveMutex;
// Weak, so it keeps nothing open: it expires once the device object and the last sound holding the
// context are gone, and open may then succeed again.
std::weak_ptr<Context> gLive;

constexpr auto kWorkerPeriod = std::chrono::milliseconds(10);

}  // namespace

// Also runs when open gives up halfway, so either pointer may be null. The order is OpenAL's: a
// context must not be current when it is destroyed, and a device closes only after its contexts
// are gone.
Context::~Context() {
  if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
  if (context) alcDestroyContext(context);
  if (device) alcCloseDevice(device);
}

AlSound::AlSound(std::string name, bool streamed, std::weak_ptr<OpenALAudio::State> owner,
                 std::shared_ptr<Context> context)
    : Sound(std::move(name), streamed), owner_(std::move(owner)), context_(std::move(context)) {}

// context_ is let go after this body, so the context still exists for the delete even when this
// sound is its last holder.
AlSound::~AlSound() {
  if (buffer_ != 0) alDeleteBuffers(1, &buffer_);
}

// Gives the sound its one static buffer. Anything but two channels is taken as mono, and the size
// passed is in bytes: 1000 stereo frames are 2000 samples, so 4000 bytes.
bool AlSound::setDecoded(const ogg::Pcm& pcm) {
  alGetError();  // start from a clean error state
  alGenBuffers(1, &buffer_);
  alBufferData(buffer_, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
               ALsizei(pcm.samples.size() * sizeof(int16_t)), ALsizei(pcm.rate));
  // OpenAL keeps the first error until it is read, so this one check covers both calls above.
  if (alGetError() != AL_NO_ERROR) {
    if (buffer_ != 0) alDeleteBuffers(1, &buffer_);
    buffer_ = 0;
    return false;
  }
  channels_ = pcm.channels;
  rate_ = pcm.rate;
  frames_ = pcm.frames();
  return true;
}

// Decodes nothing: it keeps the path and the format. An unknown length of -1 is stored as 0
// frames.
void AlSound::setStream(std::string path, const ogg::Format& format) {
  path_ = std::move(path);
  channels_ = format.channels;
  rate_ = format.rate;
  frames_ = std::max<int64_t>(format.frames, 0);
}

// Voices stop first because OpenAL refuses to delete a buffer that a source still holds. When the
// state is already gone there is no voice left to stop.
void AlSound::close() {
  if (auto state = owner_.lock()) state->stopVoicesOf(this);
  if (buffer_ != 0) alDeleteBuffers(1, &buffer_);  // no source holds it any more
  buffer_ = 0;
  frames_ = 0;
}

}  // namespace al

// Empties the slot only if it still holds this very voice; a late call must not throw out a newer
// voice that has taken the slot since.
void OpenALAudio::State::release(int slot, const al::Voice* voice) {
  std::shared_ptr<al::Voice> dropped;  // destroyed after the lock is let go
  std::lock_guard lock(slotsMutex);
  if (slots[size_t(slot)].get() == voice) dropped = std::move(slots[size_t(slot)]);
}

void OpenALAudio::State::pushCompleted(std::shared_ptr<al::Voice> voice) {
  std::lock_guard lock(completedMutex);
  completed.push_back(std::move(voice));
}

// The flag is set under wakeMutex so that a wake arriving between the worker's check and its sleep
// is not lost.
void OpenALAudio::State::notifyWorker() {
  {
    std::lock_guard lock(wakeMutex);
    wakeRequested = true;
  }
  wake.notify_one();
}

// Copies the matching voices under the lock and stops them after it, so a stop that leads back to
// release does not wait on a lock its own thread holds. The copies keep the voices alive
// meanwhile.
void OpenALAudio::State::stopVoicesOf(const Sound* sound) {
  std::array<std::shared_ptr<al::Voice>, kMaxVoices> matching;
  {
    std::lock_guard lock(slotsMutex);
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i] && slots[i]->sound() == sound) matching[i] = slots[i];
  }
  for (const auto& voice : matching)
    if (voice) voice->stop();
}

void OpenALAudio::State::runWorker() {
  al::Staging staging;
  std::array<std::shared_ptr<al::Voice>, kMaxVoices> voices;
  while (!quit.load()) {
    {
      // A snapshot, so slotsMutex is free while voices are serviced and play or release need not
      // wait for decoding.
      std::lock_guard lock(slotsMutex);
      voices = slots;
    }
    bool any = false;
    for (auto& voice : voices) {
      if (!voice) continue;
      any = true;
      voice->service(staging);
      // Let go before sleeping, or the worker's copy would keep a finished voice alive until the
      // next pass.
      voice.reset();
    }
    // Wakes every period while something plays; otherwise sleeps until the next play.
    std::unique_lock lock(wakeMutex);
    // A play that comes after the snapshot has set wakeRequested, so the wait ends at once and the
    // next pass sees the new voice.
    const auto woken = [&] { return wakeRequested || quit.load(); };
    if (any) wake.wait_for(lock, al::kWorkerPeriod, woken);
    else wake.wait(lock, woken);
    wakeRequested = false;
  }
}

// The lock is held to the end, so two threads cannot both find gLive expired. On the early returns
// the local context pointer closes whatever was opened.
std::unique_ptr<OpenALAudio> OpenALAudio::open(const char* deviceName) {
  std::lock_guard live(al::gLiveMutex);
  if (!al::gLive.expired()) {
    core::trace("Sound: an OpenAL device is already open in this process");
    return nullptr;
  }
  auto context = std::make_shared<al::Context>();
  {
    // Lives just for this block; its destructor brings the logs back before anything else is done.
    const QuietAudioLogs quiet;
    context->device = alcOpenDevice(deviceName);
  }
  if (!context->device) return nullptr;
  context->context = alcCreateContext(context->device, nullptr);
  if (!context->context || !alcMakeContextCurrent(context->context)) {
    core::trace("Sound: the OpenAL device opened but its context could not be made");
    return nullptr;
  }
  context->stereoAngles = alIsExtensionPresent("AL_EXT_STEREO_ANGLES") == AL_TRUE;

  auto state = std::make_shared<State>();
  state->context = context;
  alGetError();
  alGenSources(ALsizei(state->sources.size()), state->sources.data());
  if (alGetError() != AL_NO_ERROR) {
    core::trace("Sound: the OpenAL device has fewer than 32 voices");
    return nullptr;
  }
  alGenBuffers(ALsizei(state->streamBuffers.size()), state->streamBuffers.data());
  if (alGetError() != AL_NO_ERROR) {
    // The sources were made already and are given back here; gLive is not set yet, so a later open
    // can try again.
    alDeleteSources(ALsizei(state->sources.size()), state->sources.data());
    return nullptr;
  }
  for (ALuint source : state->sources) {
    // Sounds are not placed in a scene: no distance fall-off, direction only for the pan.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    // Straight ahead of a listener in OpenAL's default orientation, so the sound starts in the
    // centre.
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, -1.0f);
  }
  // Room for two completions per slot before a push has to allocate.
  state->completed.reserve(2 * kMaxVoices);
  state->delivering.reserve(2 * kMaxVoices);
  // Started last, when nothing further can fail with a return. The thread holds a raw pointer,
  // which is why the destructor joins it before letting the state go.
  state->worker = std::thread(&State::runWorker, state.get());
  al::gLive = context;
  return std::unique_ptr<OpenALAudio>(new OpenALAudio(std::move(state)));
}

OpenALAudio::OpenALAudio(std::shared_ptr<State> state) : state_(std::move(state)) {}

// quit is stored before the notify, so the woken worker sees it. Ends not yet handed out are
// discarded, and sources go before the stream buffers, because a buffer still queued on a source
// cannot be deleted.
OpenALAudio::~OpenALAudio() {
  state_->quit.store(true);
  state_->notifyWorker();
  state_->worker.join();
  // The worker is gone: every voice still in a slot is stopped here, which is why a voice may
  // rely on its owner while it is not terminal.
  for (auto& voice : state_->slots) {
    if (voice) voice->abandon();
    voice.reset();
  }
  state_->completed.clear();
  state_->delivering.clear();
  alDeleteSources(ALsizei(state_->sources.size()), state_->sources.data());
  alDeleteBuffers(ALsizei(state_->streamBuffers.size()), state_->streamBuffers.data());
}

// Does not return null on bad data: the failure is traced and the sound comes back without
// samples.
std::shared_ptr<Sound> OpenALAudio::loadSound(std::string name, std::span<const uint8_t> bytes) {
  auto sound = std::make_shared<al::AlSound>(std::move(name), false, state_, state_->context);
  std::string error;
  if (auto pcm = ogg::decodeAll(bytes, &error)) {
    if (!sound->setDecoded(*pcm)) core::trace("Sound " + sound->name() + ": OpenAL refused its samples");
  } else {
    core::trace("Sound " + sound->name() + " cannot be decoded: " + error);
  }
  return sound;
}

std::shared_ptr<Sound> OpenALAudio::openStream(const std::string& path) {
  auto sound = std::make_shared<al::AlSound>(path, true, state_, state_->context);
  std::string error;
  // This decoder serves to check the file and read its format; it is closed again when the branch
  // ends.
  if (auto decoder = ogg::Decoder::openFile(path, &error)) {
    if (decoder->format().frames > 0) sound->setStream(path, decoder->format());
    else core::trace("Sound stream " + path + " has no known length; it is not played");
  } else {
    core::trace("Sound stream cannot be opened: " + error);
  }
  return sound;
}

// Null when the sound is not from this device, has no data, or all slots are taken; a playing
// voice is not cut off to make room.
std::shared_ptr<SoundHandle> OpenALAudio::play(const std::shared_ptr<Sound>& sound, const PlayRequest& request) {
  auto alSound = std::dynamic_pointer_cast<al::AlSound>(sound);
  if (!alSound || !alSound->belongsTo(state_) || !alSound->hasData()) return nullptr;
  std::shared_ptr<al::Voice> voice;
  {
    std::lock_guard lock(state_->slotsMutex);
    for (size_t i = 0; i < state_->slots.size(); ++i) {
      if (state_->slots[i]) continue;
      // Slot, source and stream buffers share the index: slot 3 uses source 3 and the
      // kStreamBuffers buffers from 3 × kStreamBuffers on.
      voice = std::make_shared<al::Voice>(alSound, *state_, int(i), state_->sources[i],
                                          &state_->streamBuffers[i * al::Voice::kStreamBuffers],
                                          state_->context->stereoAngles);
      state_->slots[i] = voice;
      break;
    }
  }
  if (!voice) return nullptr;
  auto handle = std::make_shared<al::Handle>(voice);
  // Set before start, so that update finds the handle however soon the voice ends. If the program
  // has dropped its handle by then, the end is not delivered.
  voice->handle = handle;
  voice->start(wholeMs(request.startMs), std::max(request.repeats, 0), sanitized(request.transform));
  state_->notifyWorker();
  return handle;
}

int OpenALAudio::playingCount() const {
  std::lock_guard lock(state_->slotsMutex);
  int count = 0;
  for (const auto& voice : state_->slots) count += voice ? 1 : 0;
  return count;
}

double OpenALAudio::masterVolume() const { return state_->master; }

void OpenALAudio::setMasterVolume(double volume) {
  // Kept after sanitizing, so masterVolume reports the value in force. The listener's gain scales
  // all sources at once.
  state_->master = sanitized({volume, 0}).volume;
  alListenerf(AL_GAIN, float(state_->master));
}

int OpenALAudio::update(double /*elapsedMs*/) {
  State& s = *state_;
  if (!s.delivering.empty()) return 0;  // called from a completion handler
  {
    std::lock_guard lock(s.completedMutex);
    if (s.completed.empty()) return 0;
    s.completed.swap(s.delivering);  // both keep their capacity: no allocation per frame
  }
  // Should a handler throw, the completions after it wait for the next update.
  size_t next = 0;
  struct Requeue {
    State& s;
    const size_t& next;
    // With five voices queued and the second handler throwing, next is already 2: the last three
    // go back in front of newer completions, in order, and the thrower is not called again.
    ~Requeue() {
      if (next < s.delivering.size()) {
        std::lock_guard lock(s.completedMutex);
        s.completed.insert(s.completed.begin(), s.delivering.begin() + std::ptrdiff_t(next), s.delivering.end());
      }
      s.delivering.clear();
    }
  } requeue{s, next};
  int delivered = 0;
  while (next < s.delivering.size()) {
    const std::shared_ptr<al::Voice> voice = s.delivering[next++];
    if (!voice->ended()) continue;  // stopped after its end was noticed
    if (const auto handle = voice->handle.lock()) {
      ++delivered;
      handle->deliver();
    }
  }
  return delivered;
}

}  // namespace platform

/*
 * Simulates playback with arithmetic on a clock instead of producing sound. The device owns one
 * State, which sounds and handles reach only through weak pointers, so both may outlive the
 * device. play puts a new NullVoice on the active list; update moves the clock, takes voices that
 * reached their end off that list, sorts them by end time and then runs their completion handlers.
 * Stopping, closing a sound or dropping a handle leaves the same lists through NullVoice::stop.
 * Operations that change something also add an entry to the call log while recording is on.
 */
#include "platform/audio/NullAudio.h"

#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "platform/audio/OggVorbis.h"

namespace platform {
namespace {

class NullVoice;

class NullSound final : public Sound {
 public:
  // A negative or NaN length fails the comparison and becomes 0, which hasData reports as no data.
  NullSound(std::string name, bool streamed, double lengthMs, std::weak_ptr<NullAudio::State> owner)
      : Sound(std::move(name), streamed), length_(lengthMs > 0 ? lengthMs : 0), owner_(std::move(owner)) {}

  bool hasData() const override { return length_ > 0; }
  double lengthMs() const override { return length_; }
  void close() override;
  // Each device has its own State, so comparing pointers identifies the device. Once the owner is
  // gone, lock gives null, which matches no live device.
  bool belongsTo(const std::shared_ptr<NullAudio::State>& state) const { return owner_.lock() == state; }

 private:
  double length_;
  std::weak_ptr<NullAudio::State> owner_;
};

}  // namespace

struct NullAudio::State {
  explicit State(bool record) : recording(record) {
    active.reserve(kMaxVoices);
    ending.reserve(kMaxVoices);
    due.reserve(kMaxVoices);
  }

  // Stamps the entry with the current clock, overwriting whatever time the caller set; update
  // corrects the time of Complete entries afterwards.
  void record(NullAudioCall call) {
    if (!recording) return;
    call.timeMs = now;
    calls.push_back(std::move(call));
  }
  void remove(const NullVoice* voice);
  void stopVoicesOf(const Sound* sound);


  double now = 0;
  double master = 1;
  bool recording;
  bool delivering = false;
  // Starts at 1 because 0 in a log entry means that no handle is involved, and text() then omits
  // the number.
  int32_t nextHandle = 1;
  // Playing, in the order they started. Not owning: a handle leaves the list when it stops,
  // ends or is destroyed (dropping a handle stops it).
  std::vector<NullVoice*> active;
  // Ended during the update being delivered: first in end order, then as handed out (weak: a
  // handle the program drops meanwhile is stopped, and so not reported).
  std::vector<NullVoice*> ending;
  std::vector<std::weak_ptr<NullVoice>> due;
  std::vector<NullAudioCall> calls;
};

namespace {

using Kind = NullAudioCall::Kind;

// One playback, stored as an anchor: the position it had at one clock time. While it plays, the
// current position is anchorPos_ plus the time since anchorTime_, so nothing needs updating until
// a seek or a pass end sets a new anchor. It derives from enable_shared_from_this so that update
// can turn the raw pointers in the lists into weak references.
class NullVoice final : public SoundHandle, public std::enable_shared_from_this<NullVoice> {
 public:
  NullVoice(std::shared_ptr<NullSound> sound, int32_t id, double startMs, int64_t repeats,
            SoundTransform transform, std::weak_ptr<NullAudio::State> owner)
      : sound_(std::move(sound)),
        id_(id),
        length_(sound_->lengthMs()),
        anchorPos_(std::min(startMs, length_)),
        repeatsLeft_(repeats),
        transform_(transform),
        owner_(std::move(owner)) {
    if (auto state = owner_.lock()) anchorTime_ = state->now;
  }
  // The active list holds raw pointers, so the voice must take itself off before its memory goes.
  // This also logs a Stop, unless the voice was already stopped, abandoned or delivered.
  ~NullVoice() override { stop(); }

  int32_t id() const { return id_; }
  const Sound* sound() const { return sound_.get(); }
  // Meaningful only after advanceTo has returned true.
  double endTime() const { return endTime_; }
  bool completionPending() const { return phase_ == Phase::Ended && !delivered_; }

  double position() const override {
    if (phase_ == Phase::Stopped) return 0;
    if (phase_ == Phase::Ended) return length_;
    const auto state = owner_.lock();
    return state ? anchorPos_ + (state->now - anchorTime_) : 0.0;
  }

  void setPosition(double ms) override {
    const auto state = owner_.lock();
    if (phase_ != Phase::Playing || !state) return;
    // A target beyond the sound is held at its length; the pass then ends at the next update, and
    // remaining repeats still follow.
    anchorPos_ = std::min(double(wholeMs(ms)), length_);
    anchorTime_ = state->now;
    state->record({.kind = Kind::Seek, .handle = id_, .sound = sound_->name(), .positionMs = anchorPos_});
  }

  SoundTransform transform() const override { return transform_; }
  void setTransform(const SoundTransform& transform) override {
    transform_ = sanitized(transform);
    if (phase_ == Phase::Stopped) return;
    if (auto state = owner_.lock())
      state->record({.kind = Kind::Transform, .handle = id_, .sound = sound_->name(),
                     .volume = transform_.volume, .pan = transform_.pan});
  }

  void stop() override {
    if (phase_ == Phase::Stopped || (phase_ == Phase::Ended && delivered_)) return;
    // Read before the phase changes, because position() gives 0 for a stopped voice.
    const double at = position();
    const bool wasPlaying = phase_ == Phase::Playing;
    phase_ = Phase::Stopped;
    if (auto state = owner_.lock()) {
      state->record({.kind = Kind::Stop, .handle = id_, .sound = sound_->name(), .positionMs = at});
      // An ended voice was already taken off the active list by update; its entry in due stays and
      // is skipped, since completionPending is now false.
      if (wasPlaying) state->remove(this);
    }
  }
  // The device is going away: stop without a record.
  void abandon() { phase_ = Phase::Stopped; }

  bool playing() const override { return phase_ == Phase::Playing; }

  // Moves playback to the clock `now`: starts later passes, or ends playback and remembers when.
  // True when playback ended.
  bool advanceTo(double now) {
    const double pos = anchorPos_ + (now - anchorTime_);
    if (phase_ != Phase::Playing || pos < length_) return false;
    const double over = pos - length_;
    // The length is never 0 here, because play refuses sounds without data and the voice keeps its
    // own copy of the length.
    const double fullPasses = std::floor(over / length_);  // passes after this one already over
    if (double(repeatsLeft_) > fullPasses) {
      repeatsLeft_ -= int64_t(fullPasses) + 1;
      anchorPos_ = over - fullPasses * length_;
      anchorTime_ = now;
      return false;
    }
    endTime_ = anchorTime_ + (length_ - anchorPos_) + double(repeatsLeft_) * length_;
    repeatsLeft_ = 0;
    phase_ = Phase::Ended;
    return true;
  }

  void deliver() {
    // Set before the handler runs, so a stop from inside it finds nothing left to do and logs no
    // Stop entry.
    delivered_ = true;
    runCompleteHandler();
  }

 private:
  enum class Phase { Playing, Ended, Stopped };

  // The constructor computes length_ from sound_ and anchorPos_ from length_, so these fields must
  // stay declared in this order.
  std::shared_ptr<NullSound> sound_;
  int32_t id_;
  double length_;
  double anchorPos_;       // position at anchorTime_
  double anchorTime_ = 0;  // virtual clock
  int64_t repeatsLeft_;
  double endTime_ = 0;
  SoundTransform transform_;
  Phase phase_ = Phase::Playing;
  bool delivered_ = false;
  std::weak_ptr<NullAudio::State> owner_;
};

void NullSound::close() {
  if (auto state = owner_.lock()) {
    // Voices are stopped before the Close entry is written, so the log shows their Stop entries
    // first.
    state->stopVoicesOf(this);
    state->record({.kind = Kind::Close, .sound = name()});
  }
  length_ = 0;
}

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Load: return "load";
    case Kind::OpenStream: return "stream";
    case Kind::Close: return "close";
    case Kind::Play: return "play";
    case Kind::Refused: return "refused";
    case Kind::Stop: return "stop";
    case Kind::Seek: return "seek";
    case Kind::Transform: return "transform";
    case Kind::MasterVolume: return "master";
    case Kind::Complete: return "complete";
  }
  return "?";
}

}  // namespace

void NullAudio::State::remove(const NullVoice* voice) {
  const auto it = std::find(active.begin(), active.end(), voice);
  if (it != active.end()) active.erase(it);
}

void NullAudio::State::stopVoicesOf(const Sound* sound) {
  // Stopping removes from `active`, so walk a copy of the matching handles.
  std::vector<NullVoice*> matching;
  for (NullVoice* v : active)
    if (v->sound() == sound) matching.push_back(v);
  // Voices that ended but still wait for their handler are no longer in active, so they are looked
  // up here; stopping them cancels the completion. Those already delivered ignore the stop.
  for (const auto& weak : due)
    if (const auto v = weak.lock(); v && v->sound() == sound) matching.push_back(v.get());
  for (NullVoice* v : matching) v->stop();
}

std::string NullAudioCall::text() const {
  std::string line = core::formatNumber(timeMs) + " " + kindName(kind);
  if (handle > 0) line += " #" + core::formatInt(handle);
  if (!sound.empty()) line += " " + sound;
  switch (kind) {
    case Kind::Load:
    case Kind::OpenStream:
      line += positionMs > 0 ? " " + core::formatNumber(positionMs) + "ms" : " no data";
      break;
    case Kind::Play:
      line += " ch " + core::formatInt(channel) + " from " + core::formatNumber(positionMs) + " x" +
              core::formatInt(repeats) + " vol " + core::formatNumber(volume) + " pan " + core::formatNumber(pan);
      break;
    case Kind::Refused: line += " ch " + core::formatInt(channel); break;
    case Kind::Stop:
    case Kind::Seek: line += " at " + core::formatNumber(positionMs); break;
    case Kind::Transform:
      line += " vol " + core::formatNumber(volume) + " pan " + core::formatNumber(pan);
      break;
    case Kind::MasterVolume: line += " " + core::formatNumber(volume); break;
    case Kind::Close:
    case Kind::Complete: break;
  }
  return line;
}

NullAudio::NullAudio(bool recording) : state_(std::make_shared<State>(recording)) {}

NullAudio::~NullAudio() {
  // Handles the program still holds become stopped, and their later calls find no State. Their
  // destructors then return early.
  for (NullVoice* v : state_->active) v->abandon();
  state_->active.clear();
}

std::shared_ptr<Sound> NullAudio::loadSound(std::string name, std::span<const uint8_t> bytes) {
  std::string error;
  auto decoder = ogg::Decoder::openMemory(bytes, &error);
  double length = 0;
  if (!decoder) {
    core::trace("Sound " + name + " cannot be decoded: " + error);
  } else if (decoder->format().frames >= 0) {
    length = ogg::framesToMs(decoder->format().frames, decoder->format().rate);
  }
  auto sound = std::make_shared<NullSound>(std::move(name), false, length, state_);
  // The name was moved into the sound above, so it is read back from there.
  state_->record({.kind = Kind::Load, .sound = sound->name(), .positionMs = length});
  return sound;
}

std::shared_ptr<Sound> NullAudio::openStream(const std::string& path) {
  std::string error;
  auto decoder = ogg::Decoder::openFile(path, &error);
  double length = 0;
  // When the decoder cannot tell the length it reports -1 frames; the length stays 0 and the sound
  // counts as having no data.
  if (!decoder) core::trace("Sound stream cannot be opened: " + error);
  else if (decoder->format().frames >= 0) length = ogg::framesToMs(decoder->format().frames, decoder->format().rate);
  auto sound = std::make_shared<NullSound>(path, true, length, state_);
  state_->record({.kind = Kind::OpenStream, .sound = path, .positionMs = length});
  return sound;
}

std::shared_ptr<Sound> NullAudio::makeSound(std::string name, double lengthMs, bool streamed) {
  auto sound = std::make_shared<NullSound>(std::move(name), streamed, lengthMs, state_);
  state_->record({.kind = streamed ? Kind::OpenStream : Kind::Load, .sound = sound->name(),
                  .positionMs = sound->lengthMs()});
  return sound;
}

std::shared_ptr<SoundHandle> NullAudio::play(const std::shared_ptr<Sound>& sound, const PlayRequest& request) {
  auto null = std::dynamic_pointer_cast<NullSound>(sound);
  // The cast gives null both for a null sound and for one from another back end, so this test must
  // come first.
  if (!null || !null->belongsTo(state_) || !null->hasData() || int(state_->active.size()) >= kMaxVoices) {
    state_->record({.kind = Kind::Refused, .sound = sound ? sound->name() : "(none)", .channel = request.channel});
    return nullptr;
  }
  const SoundTransform transform = sanitized(request.transform);
  const double start = double(wholeMs(request.startMs));
  const int32_t repeats = std::max(request.repeats, 0);
  auto voice = std::make_shared<NullVoice>(null, state_->nextHandle++, start, repeats, transform, state_);
  // The list does not own the voice; the returned pointer is its only owner. A caller that
  // discards the result therefore stops the playback at once.
  state_->active.push_back(voice.get());
  // Logs the start as requested in whole milliseconds, before the voice limits it to the sound's
  // length.
  state_->record({.kind = Kind::Play, .handle = voice->id(), .sound = null->name(), .channel = request.channel,
                  .positionMs = start, .repeats = repeats, .volume = transform.volume, .pan = transform.pan});
  return voice;
}

int NullAudio::playingCount() const { return int(state_->active.size()); }
double NullAudio::masterVolume() const { return state_->master; }

void NullAudio::setMasterVolume(double volume) {
  state_->master = sanitized({volume, 0}).volume;
  state_->record({.kind = Kind::MasterVolume, .volume = state_->master});
}

int NullAudio::update(double elapsedMs) {
  State& s = *state_;
  if (s.delivering) return 0;  // called from a completion handler: the clock stays put
  // Zero, negative or NaN time leaves the clock alone, but the rest still runs: a voice placed
  // exactly at its end finishes even with 0 elapsed.
  if (elapsedMs > 0) s.now += elapsedMs;

  for (NullVoice* v : s.active)
    if (v->advanceTo(s.now)) s.ending.push_back(v);
  std::erase_if(s.active, [](const NullVoice* v) { return !v->playing(); });
  // Ends at 300 and 280 within one step are reported as 280, then 300; equal times fall back to
  // start order.
  std::sort(s.ending.begin(), s.ending.end(), [](const NullVoice* a, const NullVoice* b) {
    return a->endTime() != b->endTime() ? a->endTime() < b->endTime() : a->id() < b->id();
  });
  // From here on handlers can destroy voices, so the raw pointers are exchanged for weak ones
  // before the first handler runs.
  for (NullVoice* v : s.ending) s.due.push_back(v->weak_from_this());
  s.ending.clear();

  // A handler may stop or drop a playback whose completion is still waiting here: it is then
  // skipped.
  // Should a handler throw, the completions after it wait for the next update.
  s.delivering = true;
  size_t next = 0;
  // Runs on normal return and on a throw alike: it drops the entries already taken, including the
  // one whose handler threw, and lets update work again.
  struct Done {
    State& s;
    const size_t& next;
    ~Done() {
      s.due.erase(s.due.begin(), s.due.begin() + std::ptrdiff_t(next));
      s.delivering = false;
    }
  } done{s, next};
  int delivered = 0;
  while (next < s.due.size()) {
    // The index moves on before the handler is called, so Done counts this entry as taken. The
    // local shared pointer keeps the voice alive even if its handler drops the program's last
    // reference.
    const std::shared_ptr<NullVoice> voice = s.due[next++].lock();
    if (!voice || !voice->completionPending()) continue;
    s.record({.kind = Kind::Complete, .handle = voice->id(), .sound = voice->sound()->name()});
    // The entry gets the time playback really ended, which may be earlier than entries logged
    // before it. Without recording nothing was appended, so back() must not be touched.
    if (s.recording) s.calls.back().timeMs = voice->endTime();
    ++delivered;
    voice->deliver();
  }
  return delivered;
}

double NullAudio::nowMs() const { return state_->now; }
const std::vector<NullAudioCall>& NullAudio::calls() const { return state_->calls; }

std::vector<std::string> NullAudio::callLines() const {
  std::vector<std::string> lines;
  lines.reserve(state_->calls.size());
  for (const auto& call : state_->calls) lines.push_back(call.text());
  return lines;
}

void NullAudio::clearCalls() { state_->calls.clear(); }

}  // namespace platform

/*
 * Plays one animation of a shared model for one actor. update, setFrame and reset only move the
 * frame index and set needsUpdate; updateBitmap later puts the matching image on display. Frame
 * images and, at first, durations come from the model, while filtered copies and changed durations
 * belong to this object.
 */
#include "virelon/graphics/BitmapAnimation.h"

#include <algorithm>

#include "virelon/Config.h"
#include "virelon/utils/EngineState.h"
#include "virelon/graphics/G.h"
#include "virelon/models/actor/Animation.h"

namespace virelon::graphics {

BitmapAnimation::BitmapAnimation(models::Animation* m)
    : platform::Bitmap(m ? m->frame(0) : nullptr), model(m), durations(&m->durations) {
  centre();
  numFrames = int32_t(durations->size());
  setSmoothing(Config::antialias);
  finished = numFrames <= 1;
  updateBitmap();
}

// Shifts by half the scaled frame size: a width of 32 at SCALE 2 gives x = -32.
void BitmapAnimation::centre() {
  setX(-model->frameWidth * 0.5 * EngineState::SCALE);
  setY(-model->frameHeight * 0.5 * EngineState::SCALE);
}

void BitmapAnimation::update(double elapsed) {
  const int32_t before = frameIndex;
  // Synced looping animations copy the model's clock, so those sharing the model show the same
  // frame.
  if (model->sync && model->looping) {
    timer = model->sharedTimer;
    frameIndex = model->sharedFrameIndex;
  } else {
    timer += elapsed;
    if (numFrames <= 0) return;
    const double d = frameIndex >= 0 && size_t(frameIndex) < durations->size() ? (*durations)[size_t(frameIndex)] : 0;
    // Strictly greater: a frame of 100 still shows at exactly 100. From 90, an elapsed 30 makes
    // 120, which moves on one frame and carries 20 over. One call advances at most one frame.
    if (!(timer > d)) return;
    timer -= d;
    ++frameIndex;
    if (frameIndex >= numFrames) {
      if (model->looping) {
        frameIndex = 0;
      } else {
        finished = true;
        // A non-looping animation stays on its last frame, so no redraw is asked for.
        frameIndex = before;
      }
    }
  }
  if (frameIndex != before) needsUpdate = true;
}

// One frame or none, in both clocks (the shared one advances only animations of two frames or
// more): the frame index stays 0 and a looping animation never finishes.
bool BitmapAnimation::still() const { return model->looping && numFrames <= 1 && model->frameCount < 2; }

// A frame out of range becomes frame 0. Clearing finished lets an animation that had ended run
// again.
void BitmapAnimation::setFrame(int32_t frame) {
  if (frame < 0 || frame >= numFrames) frame = 0;
  timer = 0;
  finished = false;
  if (frame != frameIndex) {
    frameIndex = frame;
    needsUpdate = true;
  }
}

void BitmapAnimation::reset() {
  frameIndex = 0;
  timer = 0;
  finished = false;
  needsUpdate = true;
}

void BitmapAnimation::setFrameDurations(int32_t time) {
  ownDurations_.assign(durations->size(), time);
  durations = &ownDurations_;
  individualDurations = true;
}

void BitmapAnimation::setFrameDuration(int32_t frame, int32_t time) {
  // The first change copies the model's list, so other animations of the same model keep their
  // timing.
  if (!individualDurations) {
    ownDurations_ = *durations;
    durations = &ownDurations_;
    individualDurations = true;
  }
  if (frame >= 0 && size_t(frame) < ownDurations_.size()) ownDurations_[size_t(frame)] = time;
}

std::shared_ptr<platform::BitmapData> BitmapAnimation::getCurrentImage() const {
  if (!Config::disposeImages || model->checkImageReadable()) return bitmapData();
  return models::Animation::unloadedImage();
}

void BitmapAnimation::draw(G& g, double x, double y, double angle, double /*alpha*/) {
  if (Config::disposeImages && !model->checkImageReadable()) return;
  g.drawImage(bitmapData(), x, y, angle);
}

void BitmapAnimation::updateBitmap() {
  // Runs before the model's frames are read below.
  model->show();
  const size_t i = size_t(frameIndex);
  std::shared_ptr<platform::BitmapData> shown;
  if (frameIndex >= 0 && filter_) {
    if (filteredFrames_.size() <= i) filteredFrames_.resize(i + 1, false);
    if (frames_.size() <= i) frames_.resize(i + 1);
    // Each frame is filtered once and then reused until setFilter or framesUpdated clears its
    // flag; the old copy is passed in again as the target.
    if (!filteredFrames_[i] && model->frame(i)) {
      frames_[i] = applyFilters(frames_[i], *model->frame(i), *filter_);
      filteredFrames_[i] = true;
    }
    shown = frames_[i];
  } else if (frameIndex >= 0) {
    shown = model->frame(i);
  }
  setBitmapData(std::move(shown));
  setSmoothing(Config::antialias);
  needsUpdate = false;
}

// Re-centres first, since the scale may have changed along with the images.
void BitmapAnimation::framesUpdated() {
  centre();
  // Filtered copies were made from the old images.
  std::fill(filteredFrames_.begin(), filteredFrames_.end(), false);
  updateBitmap();
}

void BitmapAnimation::setFilter(const std::optional<platform::FilterList>& filters) {
  // A list without a filter in it would show blank copies: it shows the frames themselves.
  if (filters && std::any_of(filters->begin(), filters->end(), [](const auto& f) { return f != nullptr; })) {
    filter_ = filters;
  } else {
    filter_.reset();
  }
  // Copies filtered before are stale; the lists of copies grow as frames are first filtered, so
  // an animation that is never filtered keeps none.
  std::fill(filteredFrames_.begin(), filteredFrames_.end(), false);
  updateBitmap();
}

// Chains the filters: the first reads the source and writes to bitmap, later ones read and write
// bitmap, so the source stays unchanged. Null filters are skipped, and a missing target is created
// at the source's size.
std::shared_ptr<platform::BitmapData> BitmapAnimation::applyFilters(std::shared_ptr<platform::BitmapData> bitmap,
                                                                    const platform::BitmapData& source,
                                                                    const platform::FilterList& filters) {
  if (!bitmap) bitmap = platform::BitmapData::create(source.width(), source.height());
  const platform::BitmapData* from = &source;
  for (const auto& f : filters) {
    if (!f) continue;
    bitmap->applyFilter(*from, from->rect(), platform::Point(0, 0), *f);
    from = bitmap.get();
  }
  return bitmap;
}

}  // namespace virelon::graphics

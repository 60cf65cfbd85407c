#pragma once
// The display bitmap that shows one animation on one actor: one frame at a time, advanced by the
// frames' durations in game time, looping or stopping at the end, optionally through filtered
// copies of the frames (made lazily, one frame when it is first shown). The frame is centred on
// the parent's origin. The shown image changes only in updateBitmap, which the engine runs once
// per drawn frame when needsBitmapUpdate() is true.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/display/Filters.h"
#include "virelon/graphics/AbstractAnimation.h"

namespace virelon::models {
class Animation;
}

namespace virelon::graphics {

class BitmapAnimation : public platform::Bitmap, public AbstractAnimation {
 public:
  explicit BitmapAnimation(models::Animation* model);

  void update(double elapsed) override;
  int32_t getCurrentFrame() const override { return frameIndex; }
  int32_t getNumFrames() const override { return numFrames; }
  void setFrame(int32_t frame) override;
  bool isFinished() const override { return finished; }
  void activate() override {}
  void reset() override;
  // Draws as G::drawImage does; nothing when the frames live only as textures.
  void draw(G& g, double x, double y, double angle, double alpha) override;
  const std::vector<int32_t>& getFrameDurations() const override { return *durations; }
  void setFrameDurations(int32_t time) override;
  void setFrameDuration(int32_t frame, int32_t time) override;
  // The shown image; the placeholder when the frames live only as textures.
  std::shared_ptr<platform::BitmapData> getCurrentImage() const override;

  // Whether update can change nothing but the clock (timer), which nothing reads then: a looping
  // animation of one frame or none shows that frame for good. An actor showing one need not
  // advance it.
  bool still() const;
  bool needsBitmapUpdate() const { return needsUpdate; }
  void updateBitmap();
  // After the model's images were reloaded: re-centre for the current asset scale and show again.
  void framesUpdated();
  // Sets (or with none clears) the filters shown on every frame.
  void setFilter(const std::optional<platform::FilterList>& filters);
  const std::optional<platform::FilterList>& filter() const { return filter_; }
  static std::shared_ptr<platform::BitmapData> applyFilters(std::shared_ptr<platform::BitmapData> bitmap,
                                                            const platform::BitmapData& source,
                                                            const platform::FilterList& filters);

  models::Animation* model;  // owned by its sprite, which outlives the actors showing it
  int32_t frameIndex = 0;
  double timer = 0;
  bool finished = false;
  bool needsUpdate = false;
  bool individualDurations = false;
  int32_t numFrames = 0;

 private:
  void centre();
  // The model's list until the first change of a duration, then this animation's own.
  const std::vector<int32_t>* durations;
  std::vector<int32_t> ownDurations_;
  std::optional<platform::FilterList> filter_;
  std::vector<std::shared_ptr<platform::BitmapData>> frames_;
  std::vector<bool> filteredFrames_;
};

using BitmapAnimationPtr = std::shared_ptr<BitmapAnimation>;

}  // namespace virelon::graphics

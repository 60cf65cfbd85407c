#pragma once
// What an actor asks of the animation it shows: advance it in game time, read and set its frame,
// know whether it has finished, draw it through the drawing context, change the frames' display
// times and give the image now shown.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class BitmapData;
}

namespace virelon::graphics {

class G;

class AbstractAnimation {
 public:
  virtual ~AbstractAnimation() = default;

  virtual void update(double elapsed) = 0;
  virtual int32_t getCurrentFrame() const = 0;
  virtual int32_t getNumFrames() const = 0;
  virtual void setFrame(int32_t frame) = 0;
  virtual bool isFinished() const = 0;
  virtual void activate() = 0;
  virtual void reset() = 0;
  // The image now shown, with its top-left corner at (x, y) of the context, turned by `angle`
  // radians, at the context's opacity (the `alpha` argument is not used).
  virtual void draw(G& g, double x, double y, double angle, double alpha) = 0;
  virtual const std::vector<int32_t>& getFrameDurations() const = 0;
  virtual void setFrameDurations(int32_t time) = 0;
  virtual void setFrameDuration(int32_t frame, int32_t time) = 0;
  virtual std::shared_ptr<platform::BitmapData> getCurrentImage() const = 0;
};

}  // namespace virelon::graphics

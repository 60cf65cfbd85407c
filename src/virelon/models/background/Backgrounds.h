#pragma once
// The backgrounds of a scene. ImageBackground: one or more frames read from image files, with
// parallax factors, frame durations and a repeat flag, shown by a BackgroundLayer (its own
// update and draw do nothing). ScrollingBackground: an image background that also scrolls by
// itself. GradientBackground and ColorBackground fill the screen behind all layers; they are
// made by the scene loader and the scripting interface, never kept in an atlas.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/BitmapData.h"
#include "virelon/models/Resource.h"

namespace virelon::models {

class ImageBackground : public Resource, public Background {
 public:
  // Loads its frames at once when its atlas is active.
  ImageBackground(int32_t ID, int32_t atlasID, std::string name, std::vector<int32_t> durations, double parallaxX,
                  double parallaxY, bool repeats);

  void loadGraphics() override;
  void unloadGraphics() override;
  // Unload then load, then every background layer showing this background reloads it.
  void reloadGraphics(int32_t subID) override;
  // Works out the block of whole copies of `img` that covers a screen of the given size (image
  // pixels): coverWidth x coverHeight. The image itself stays as it is; it is drawn repeated.
  void drawRepeated(int32_t screenWidth, int32_t screenHeight);
  void update() override {}
  void draw(platform::Graphics&, int32_t, int32_t, int32_t, int32_t) override {}
  virtual bool isScrolling() const { return false; }

  int32_t currFrame = 0;
  double currTime = 0;
  std::shared_ptr<platform::BitmapData> img;
  std::vector<std::shared_ptr<platform::BitmapData>> frames;
  std::vector<int32_t> durations;
  double parallaxX;
  double parallaxY;
  bool repeats;
  bool repeated = false;
  // The covering block of a repeating background, once drawRepeated has run.
  int32_t coverWidth = 0, coverHeight = 0;
  bool graphicsLoaded = false;

 protected:
  // The constructors of the subclasses finish the construction (the load at once) themselves.
  struct Deferred {};
  ImageBackground(Deferred, int32_t ID, int32_t atlasID, std::string name, std::vector<int32_t> durations,
                  double parallaxX, double parallaxY, bool repeats);
};

class ScrollingBackground : public ImageBackground {
 public:
  ScrollingBackground(int32_t ID, int32_t atlasID, std::string name, std::vector<int32_t> durations, double parallaxX,
                      double parallaxY, bool repeats, double xVelocity, double yVelocity);
  bool isScrolling() const override { return true; }

  double xVelocity;
  double yVelocity;
};

class GradientBackground : public Resource, public Background {
 public:
  GradientBackground(int32_t topColor, int32_t bottomColor);
  void update() override {}
  // A vertical gradient over (0, 0, width, height); x and y are not used.
  void draw(platform::Graphics& graphics, int32_t x, int32_t y, int32_t width, int32_t height) override;

  int32_t topColor;
  int32_t bottomColor;
};

class ColorBackground : public Resource, public Background {
 public:
  static constexpr int32_t WHITE = -1;
  static constexpr int32_t TRANSPARENT = -2;

  explicit ColorBackground(int32_t color);
  void update() override {}
  // One colour over (0, 0, width, height); TRANSPARENT paints nothing and clears nothing.
  void draw(platform::Graphics& graphics, int32_t x, int32_t y, int32_t width, int32_t height) override;

  int32_t bgColor;
};

using ImageBackgroundPtr = std::shared_ptr<ImageBackground>;

}  // namespace virelon::models

#pragma once
// A scene layer that shows one image background behind or between the interactive layers: as a
// plain bitmap the layer moves by its scroll factors, or, when the background repeats or scrolls
// by itself, through a ScrollingBitmap, a block of nine copies (3 x 3) of the image's covering
// block that moves, wraps and scrolls on its own. It also steps the background's frame animation.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "virelon/models/background/Backgrounds.h"
#include "virelon/models/scene/Layers.h"

namespace virelon::models {

// Each copy is a coverWidth x coverHeight block (the image's own size unless given) filled with
// the image repeated: a repeating fill of the one image rather than a pre-tiled picture.
class ScrollingBitmap : public platform::Sprite {
 public:
  ScrollingBitmap(std::shared_ptr<platform::BitmapData> image, double xVelocity, double yVelocity,
                  double parallaxX = 0, double parallaxY = 0, int32_t backgroundID = 0, bool repeats = true,
                  int32_t coverWidth = 0, int32_t coverHeight = 0);

  // Moves the block for the camera (image pixels) and its own scrolling; once per fixed step.
  void update(double cameraX, double cameraY, double elapsed);
  void resetPositions();
  void start() { running = true; }
  void stop() { running = false; }
  // image1 ... image9 as images[0] ... images[8]; only images[0] exists when not repeating.
  void setImage(const std::shared_ptr<platform::BitmapData>& image);

  std::array<std::shared_ptr<platform::Shape>, 9> images;
  double speed = 0;
  double curStep = 0;
  bool running = true;
  bool parallax;
  bool scrolling;
  double cacheWidth = 0, cacheHeight = 0;
  double xP = 0, yP = 0;
  double xPos = 0, yPos = 0;
  double xVelocity, yVelocity;
  double parallaxX, parallaxY;
  int32_t backgroundID;
  bool repeats;

 private:
  // Fills every block with copies of the image.
  void fill(const std::shared_ptr<platform::BitmapData>& image);

  int32_t blockWidth_ = 0, blockHeight_ = 0;
};

class BackgroundLayer : public RegularLayer {
 public:
  // Takes the background with `resourceID` from the game data; nothing shows until load().
  BackgroundLayer(int32_t ID, std::string layerName, int32_t order, double scrollFactorX, double scrollFactorY,
                  double opacity, platform::BlendMode blendMode, int32_t resourceID, bool customScroll);

  bool isBackground() const override { return true; }
  void load();
  // Shows an image instead of a resource, through a background of its own.
  void loadFromImg(std::shared_ptr<platform::BitmapData> image, bool tiled);
  void reload(int32_t resourceID);
  // Replaces the picture of a plain background and restarts the frame animation. A layer that
  // found no background (or no image) to show ignores it.
  void setImage(std::shared_ptr<platform::BitmapData> image);
  void setScrollFactor(double x, double y);
  void setScrollSpeed(double x, double y);
  platform::DisplayObjectPtr getBitmap() const { return bgChild; }
  void updatePosition(double cameraX, double cameraY, double elapsed) override;
  void updateAnimation(double elapsed);

  ImageBackgroundPtr model;
  platform::BitmapPtr bitmap;
  int32_t resourceID;
  bool customScroll;
  bool isAnimated = false;
  int32_t frameCount = 0;
  int32_t currIndex = 0;
  double currTime = 0;
  int32_t cacheIndex = 0;
  double cacheWidth = 0, cacheHeight = 0;
  platform::DisplayObjectPtr bgChild;

 private:
  void takeModel(int32_t id);
  ScrollingBitmap* scrollingChild() const { return dynamic_cast<ScrollingBitmap*>(bgChild.get()); }
};

using BackgroundLayerPtr = std::shared_ptr<BackgroundLayer>;

}  // namespace virelon::models

#pragma once
// Scene layers. RegularLayer is the base of every layer of a scene: a display sprite with the
// layer's id, name, place in the drawing order and scroll factors, which the engine moves with
// the camera through updatePosition once per fixed step. Layer is the interactive layer: its tile
// layer, a container for the actors on it and a drawing overlay (bottom to top), the images
// attached to it, and the camera's tile cell, so that its tiles are redrawn only after the camera
// entered another cell.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/BlendMode.h"
#include "platform/display/DisplayObjectContainer.h"
#include "virelon/models/scene/TileLayer.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::models {

class RegularLayer : public platform::Sprite {
 public:
  // The opacity becomes the sprite's alpha (the visible opacity); the `opacity` field stays 0.
  RegularLayer(int32_t ID, std::string layerName, int32_t order, double scrollFactorX, double scrollFactorY,
               double opacity, platform::BlendMode blendMode);

  virtual void updatePosition(double cameraX, double cameraY, double elapsed);
  virtual bool isBackground() const { return false; }

  int32_t ID;
  std::string layerName;
  int32_t order;
  double scrollFactorX;
  double scrollFactorY;
  double opacity = 0;
  std::shared_ptr<utils::motion::TweenFloat> alphaTween;
};

class Layer : public RegularLayer {
 public:
  Layer(int32_t ID, std::string layerName, int32_t order, double scrollFactorX, double scrollFactorY, double opacity,
        platform::BlendMode blendMode, TileLayerPtr tiles);

  // Places the layer and its overlay for the camera (image pixels) and tracks the camera's cell.
  void updatePosition(double cameraX, double cameraY, double elapsed) override;
  // Empties the layer when its scene ends; it keeps its tile layer, sprites and camera fields.
  void clear();

  TileLayerPtr tiles;
  platform::SpritePtr actorContainer;
  platform::SpritePtr overlay;
  std::vector<platform::DisplayObjectPtr> attachedImages;
  bool cameraMoved = true;
  int32_t cameraOldX = -1;
  int32_t cameraOldY = -1;
};

using RegularLayerPtr = std::shared_ptr<RegularLayer>;
using LayerPtr = std::shared_ptr<Layer>;

}  // namespace virelon::models

/*
 * Places scene layers for the camera and notes when it enters another tile cell. The layer moves
 * against the camera by its scroll factors, while the cell is computed from the camera position
 * before rounding.
 */
#include "virelon/models/scene/Layers.h"

#include <cmath>

#include "core/Numbers.h"
#include "virelon/Config.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/utils/Utils.h"

namespace virelon::models {

RegularLayer::RegularLayer(int32_t id, std::string name, int32_t layerOrder, double sx, double sy, double layerOpacity,
                           platform::BlendMode blendMode)
    : ID(id), layerName(std::move(name)), order(layerOrder), scrollFactorX(sx), scrollFactorY(sy) {
  setAlpha(layerOpacity);
  setBlendMode(blendMode);
}

void RegularLayer::updatePosition(double, double, double) {}

Layer::Layer(int32_t id, std::string name, int32_t layerOrder, double sx, double sy, double layerOpacity,
             platform::BlendMode blendMode, TileLayerPtr tileLayer)
    : RegularLayer(id, std::move(name), layerOrder, sx, sy, layerOpacity, blendMode), tiles(std::move(tileLayer)) {
  // The tile layer is given the blend mode as well as the layer itself.
  if (tiles) tiles->setBlendMode(blendMode);
  actorContainer = std::make_shared<platform::Sprite>();
  overlay = std::make_shared<platform::Sprite>();
  if (tiles) addChild(tiles);
  addChild(actorContainer);
  addChild(overlay);
}

void Layer::updatePosition(double x, double y, double) {
  const int32_t xs = core::toInt32(x * scrollFactorX);
  const int32_t ys = core::toInt32(y * scrollFactorY);
  // A camera x of 10.6 becomes 11 with pixelsnap and 10 without.
  const double ox = Config::pixelsnap ? std::floor(x + 0.5) : double(core::toInt32(x));
  const double oy = Config::pixelsnap ? std::floor(y + 0.5) : double(core::toInt32(y));
  // The overlay moves with the camera inside a layer that moves against it. At scroll factor 1 the
  // two cancel, and drawings stay fixed on the screen.
  overlay->setX(ox);
  overlay->setY(oy);
  setX(-double(core::toInt32(ox * scrollFactorX)));
  setY(-double(core::toInt32(oy * scrollFactorY)));
  int32_t tw = 0, th = 0;
  if (SceneWorld::current != nullptr && SceneWorld::current->scene) {
    tw = SceneWorld::current->scene->tileWidth;
    th = SceneWorld::current->scene->tileHeight;
  }
  // A scene without a tile size has one cell.
  const int32_t column = tw > 0 ? core::toInt32(xs / (tw * EngineState::SCALE)) : 0;
  // With 32-pixel tiles at a SCALE of 2, a ys of 130 falls in row 2.
  const int32_t row = th > 0 ? core::toInt32(ys / (th * EngineState::SCALE)) : 0;
  // The flag is only raised here, so a crossing stays noted through later steps within the same
  // cell.
  cameraMoved = cameraMoved || column != cameraOldX || row != cameraOldY;
  cameraOldX = column;
  cameraOldY = row;
}

void Layer::clear() {
  // The images leave the display list while attachedImages still holds them, so the raw pointers
  // are valid.
  for (const auto& image : attachedImages) removeChild(image.get());
  attachedImages.clear();
  utils::Utils::removeAllChildren(*actorContainer);
  overlay->graphics().clear();
  if (tiles) tiles->clear();
}

}  // namespace virelon::models

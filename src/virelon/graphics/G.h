#pragma once
// The one drawing context handed to draw listeners: where and how they draw. The engine points it
// at a layer's overlay (actor drawing, placed at the actor) or at the transition layer (scene
// drawing) and resets its settings before every call. Its drawing operations belong to the
// drawing subsystem.
#include <cstdint>
#include <memory>

#include "core/Object.h"
#include "core/Value.h"

namespace platform {
class Graphics;
}

namespace virelon::models {
class Actor;
}

namespace virelon::graphics {

class G : public core::Object {
  CORE_REFLECTED_CLASS()

  // Alpha 1, no stroke, fill and stroke colour 0, the default font.
  void resetSettings();
  static void resetStatics() {}

  platform::Graphics* graphics = nullptr;
  double x = 0, y = 0;
  double scaleX = 1, scaleY = 1;
  double alpha = 1;
  double strokeSize = 0;
  int32_t fillColor = 0;
  int32_t strokeColor = 0;
  core::Value font;
  core::Value defaultFont;
  bool drawActor = false;
  std::weak_ptr<models::Actor> actor;
};

}  // namespace virelon::graphics

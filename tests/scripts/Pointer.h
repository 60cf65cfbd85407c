#pragma once
// The mouse in headless scenarios: the window pixel over the middle of an actor's place on the
// screen, through the screen's scale and letterbox offset.
#include <utility>

#include "virelon/engine/Engine.h"
#include "virelon/models/actor/Actor.h"

namespace scripttest {

inline std::pair<double, double> windowPointOver(const virelon::models::Actor& actor) {
  using virelon::Engine;
  const double x = (actor.getScreenX() + actor.getWidth() / 2) * Engine::screenScaleX * Engine::SCALE;
  const double y = (actor.getScreenY() + actor.getHeight() / 2) * Engine::screenScaleY * Engine::SCALE;
  return {x + Engine::screenOffsetX, y + Engine::screenOffsetY};
}

}  // namespace scripttest

/*
 * Sets up the base transition, which with a nonzero duration starts neither active nor complete,
 * and the default do-nothing scene parts.
 */
#include "virelon/GameParts.h"

namespace virelon {

Transition::Transition(double durationSeconds)
    : duration(durationSeconds), active_(durationSeconds == 0), complete_(durationSeconds == 0) {}

GameParts standInParts() {
  GameParts parts;
  parts.sceneContent = [](Engine&, models::Scene&) { return std::make_unique<SceneContent>(); };
  parts.resetStatics = [] {};
  return parts;
}

}  // namespace virelon

#pragma once
// The state of the running game that every part of the engine reads: the asset scale, the
// physics mode and scale, the fixed step, the screen and scene sizes, the camera, the stage the
// game is drawn on and the image folder. It sits below the models, graphics and input so that
// they can read it without the engine; the engine derives from it, so `EngineState::SCALE` and the
// others are the same variables. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "virelon/event/EventMaster.h"

namespace platform {
class Stage;
}

namespace virelon {

struct EngineState {
  static inline platform::Stage* stage = nullptr;
  static inline int32_t STEP_SIZE = 10;
  static inline int32_t MS_PER_SEC = 1000;
  static inline int32_t ITERATIONS = 3;
  static inline double physicsScale = 10.0;
  static inline double timeScale = 1.0;
  static inline double SCALE = 1.0;
  static inline std::string IMG_BASE;
  static inline bool NO_PHYSICS = false;
  static inline bool DEBUG_DRAW = false;
  static inline bool paused = false;
  static inline bool started = false;
  static inline bool inFocus = true;
  static inline bool debug = false;
  static inline bool landscape = false;
  static inline bool limitCameraToScene = true;
  static inline double cameraX = 0, cameraY = 0;
  static inline int32_t screenWidth = 0, screenHeight = 0;
  static inline int32_t screenWidthHalf = 0, screenHeightHalf = 0;
  static inline int32_t sceneWidth = 0, sceneHeight = 0;
  // The area of the window the game is fitted into.
  static inline double windowWidth = 0, windowHeight = 0;
  static inline double screenScaleX = 0, screenScaleY = 0, unzoomedScaleX = 0, unzoomedScaleY = 0;
  static inline int32_t screenOffsetX = 0, screenOffsetY = 0;
  static inline int32_t paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  static inline double elapsedTime = 0;
  static inline int32_t totalElapsedTime = 0;
  static inline std::shared_ptr<event::EventMaster> events = std::make_shared<event::EventMaster>();
};

}  // namespace virelon

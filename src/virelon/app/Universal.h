#pragma once
// The root display object of the game. Added to the stage, it sets the screen up: the window
// size, the asset scale (Engine::SCALE, Engine::IMG_BASE), its own scale and position in the
// window by the configuration's scale mode, the visible game area (logicalWidth, logicalHeight)
// and the letterbox bars. When preloading is complete it creates the Engine.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/display/DisplayObjectContainer.h"
#include "virelon/utils/EngineState.h"

namespace virelon {
class Engine;
}

namespace virelon::app {

class Host;

class Universal : public platform::Sprite {
 public:
  // The platform application the game runs in (set by ApplicationMain, or by a test).
  static inline Host* host = nullptr;
  // The area the game is fitted into (EngineState's, which the drawing parts read too), and the
  // visible game area at asset scale 1.
  static inline double& windowWidth = EngineState::windowWidth;
  static inline double& windowHeight = EngineState::windowHeight;
  static inline double logicalWidth = 0, logicalHeight = 0;

  Universal();
  ~Universal() override;

  // The letterbox bars; the topmost child once the engine has built its display tree.
  platform::ShapePtr maskLayer;

  void onAdded();
  void initScreen(bool full);
  // 4, 3, 2, 1.5 or 1: the largest asset scale at which the game fits w x h.
  static double getDesiredScale(double w, double h, int32_t gameWidth, int32_t gameHeight);
  void initServices() {}
  // Creates the engine (ApplicationMain::engine owns it), then lets its resize handler run once
  // (and its full-screen handler when the window is full screen). A failure while the engine is
  // made propagates.
  void preloaderComplete();

  // Tracing on while forced or while the configuration's releaseMode is false.
  static void setupTracing(bool force = false);
  static void reloadGame();
  static void addReloadListener(std::function<void()> listener);

 private:
  platform::ListenerId addedListener_ = 0;
};

}  // namespace virelon::app

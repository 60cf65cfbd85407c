#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/headless/AssetLibrary.h"
#include "platform/render/SoftwareRenderer.h"

namespace platform {

// Milliseconds since start, advanced only by the test.
class HeadlessClock {
 public:
  int32_t getTimer() const { return int32_t(now_); }
  int64_t now() const { return now_; }
  void advance(int64_t ms) {
    if (ms > 0) now_ += ms;
  }

 private:
  int64_t now_ = 0;
};

// A window stand-in: its size, full-screen, minimised and focus states are set by the test,
// and each change reaches the stage as the real window's would (resize, fullScreen,
// activate/deactivate events; display-state requests from the program are granted at once).
class HeadlessWindow {
 public:
  HeadlessWindow(Stage& stage, int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool fullScreen() const { return fullScreen_; }
  bool minimized() const { return minimized_; }
  bool focused() const { return focused_; }

  // The window takes a new size; the stage follows and dispatches "resize" when it changed.
  void setSize(int width, int height);
  // Enters or leaves desktop full screen (the monitor size from the stage), dispatching
  // "fullScreen" and "resize".
  void setFullScreen(bool on);
  void setMinimized(bool on) { minimized_ = on; }
  // Focus gain and loss dispatch "activate" and "deactivate".
  void setFocused(bool on);

 private:
  Stage& stage_;
  int width_, height_;
  int windowedWidth_, windowedHeight_;
  bool fullScreen_ = false;
  bool minimized_ = false;
  bool focused_ = true;
};

// The headless back end: a stage with no window, a clock that tests advance, input injected
// by tests, an asset folder, and pictures of the stage from the software renderer.
class HeadlessPlatform {
 public:
  HeadlessPlatform(int width, int height, std::filesystem::path assetRoot = ".");

  Stage& stage() { return *stage_; }
  const std::shared_ptr<Stage>& stagePtr() const { return stage_; }
  HeadlessClock& clock() { return clock_; }
  HeadlessWindow& window() { return window_; }
  AssetLibrary& assets() { return assets_; }

  // One frame: advances the clock and broadcasts "enterFrame".
  void frame(int64_t elapsedMs = 0);

  // Input, delivered to the stage as key, mouse and touch events.
  void keyDown(uint32_t keyCode, uint32_t charCode = 0, bool repeat = false);
  void keyUp(uint32_t keyCode, uint32_t charCode = 0);
  void mouseMove(double x, double y);
  // Button 0 left, 1 middle, 2 right.
  void mouseDown(int button = 0);
  void mouseUp(int button = 0);
  void mouseWheel(int delta);
  void touchBegin(int id, double x, double y);
  void touchMove(int id, double x, double y);
  void touchEnd(int id, double x, double y);

  // The stage rendered as the screen would show it.
  std::shared_ptr<BitmapData> screenshot();

 private:
  void mouseButton(int button, bool down);

  std::shared_ptr<Stage> stage_;
  HeadlessClock clock_;
  HeadlessWindow window_;
  AssetLibrary assets_;
  render::SoftwareRenderer renderer_;
  render::Surface frame_;
  bool buttonDown_ = false;
};

}  // namespace platform

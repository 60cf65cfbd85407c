#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/Application.h"
#include "platform/app/Joysticks.h"
#include "platform/app/StageInput.h"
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
// activate/deactivate events; display-state requests from the program are granted at once;
// leaving the minimised state raises the window's restore event, entering full screen its
// full-screen event).
class HeadlessWindow final : public AppWindow {
 public:
  HeadlessWindow(Stage& stage, int width, int height);

  int width() const override { return width_; }
  int height() const override { return height_; }
  void resize(int width, int height) override { setSize(width, height); }
  bool fullScreen() const override { return fullScreen_; }
  void setFullScreenFlag(bool on) override { fullScreen_ = on; }
  bool minimized() const override { return minimized_; }
  bool focused() const override { return focused_; }
  void setCursorVisible(bool visible) override { cursorVisible_ = visible; }
  bool cursorVisible() const override { return cursorVisible_; }

  // The window takes a new size; the stage follows and dispatches "resize" when it changed.
  void setSize(int width, int height);
  // Enters or leaves desktop full screen (the monitor size from the stage), dispatching
  // "fullScreen" and "resize".
  void setFullScreen(bool on);
  void setMinimized(bool on);
  // Focus gain and loss dispatch "activate" and "deactivate".
  void setFocused(bool on);

 private:
  Stage& stage_;
  int width_, height_;
  int windowedWidth_, windowedHeight_;
  bool fullScreen_ = false;
  bool minimized_ = false;
  bool focused_ = true;
  bool cursorVisible_ = true;
};

// The headless back end: a stage with no window, a clock that tests advance, input injected
// by tests, an asset folder, and pictures of the stage from the software renderer.
class HeadlessPlatform final : public Application {
 public:
  HeadlessPlatform(int width, int height, std::filesystem::path assetRoot = ".");

  Stage& stage() override { return *stage_; }
  const std::shared_ptr<Stage>& stagePtr() const { return stage_; }
  HeadlessClock& clock() { return clock_; }
  HeadlessWindow& window() override { return window_; }
  // Tests connect devices and move their controls through the back-end side of the list.
  Joysticks& joysticks() override { return joysticks_; }
  AssetLibrary& assets() { return assets_; }
  int32_t getTimer() const override { return clock_.getTimer(); }

  // One frame: advances the clock, runs the between-frames hooks and broadcasts "enterFrame".
  // Once the application has quit there are no more frames: nothing happens and the answer is
  // false.
  bool frame(int64_t elapsedMs = 0);

  // Ends the application: the frame that asked is the last one.
  void quit(int exitCode) override { exitCode_ = exitCode; }
  const std::optional<int>& exitCode() const { return exitCode_; }
  // Prints "Error: <message>" to standard error and keeps the text.
  void showError(std::string_view message) override;
  const std::string& lastError() const { return lastError_; }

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
  std::shared_ptr<Stage> stage_;
  HeadlessClock clock_;
  HeadlessWindow window_;
  AssetLibrary assets_;
  Joysticks joysticks_;
  StageInput input_;
  render::SoftwareRenderer renderer_;
  render::Surface frame_;
  std::optional<int> exitCode_;
  std::string lastError_;
};

}  // namespace platform

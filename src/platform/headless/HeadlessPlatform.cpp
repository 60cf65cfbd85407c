/*
 * Drives a stage without a real window: callers set window state, inject input and step time, and
 * the stage receives the matching events. Input calls pass straight to input_, which shares the
 * one stage with the window. Time moves only through the clock, which frame advances before it
 * runs the hooks and broadcasts. A screenshot renders the stage on request, apart from the frame
 * cycle.
 */
#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <cstdio>

namespace platform {

HeadlessWindow::HeadlessWindow(Stage& stage, int width, int height)
    : stage_(stage), width_(width), height_(height), windowedWidth_(width), windowedHeight_(height) {
  stage_.reportDisplayState(DisplayState::Normal);
  // Any state other than Normal counts as full screen.
  stage_.displayStateHandler = [this](DisplayState s) { setFullScreen(s != DisplayState::Normal); };
}

void HeadlessWindow::setSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // A size set in full screen is not remembered: 800x600, then full screen, then setSize(1024,
  // 768) still returns to 800x600 on leaving.
  if (!fullScreen_) {
    windowedWidth_ = width_;
    windowedHeight_ = height_;
  }
  stage_.resize(width_, height_);
}

void HeadlessWindow::setFullScreen(bool on) {
  if (on == fullScreen_) return;
  // Set before the event goes out, so a listener that asks for the same state again stops at the
  // test above.
  fullScreen_ = on;
  stage_.reportDisplayState(on ? DisplayState::FullScreenInteractive : DisplayState::Normal);
  FullScreenEvent e(events::kFullScreen, false, false, on, on);
  stage_.dispatchEvent(e);
  // The size changes after the event, so "fullScreen" listeners still read the old width and
  // height.
  if (on) {
    width_ = int(stage_.fullScreenWidth());
    height_ = int(stage_.fullScreenHeight());
  } else {
    width_ = windowedWidth_;
    height_ = windowedHeight_;
  }
  stage_.resize(width_, height_);
  if (on) raiseFullScreen();
}

void HeadlessWindow::setMinimized(bool on) {
  bool wasMinimized = minimized_;
  minimized_ = on;
  if (wasMinimized && !on) raiseRestore();
}

void HeadlessWindow::setFocused(bool on) {
  // The window starts focused, so a first setFocused(true) broadcasts nothing.
  if (on == focused_) return;
  focused_ = on;
  stage_.broadcast(on ? events::kActivate : events::kDeactivate);
}

HeadlessPlatform::HeadlessPlatform(int width, int height, std::filesystem::path assetRoot)
    : stage_(std::make_shared<Stage>(width, height)),
      window_(*stage_, width, height),
      assets_(std::move(assetRoot)),
      input_(*stage_) {}

bool HeadlessPlatform::frame(int64_t elapsedMs) {
  // A quit during a frame shows only at the next call; the frame under way still returns true.
  if (exitCode_) return false;
  clock_.advance(elapsedMs);
  runBetweenFramesHooks();
  stage_->broadcast(events::kEnterFrame);
  return true;
}

void HeadlessPlatform::keyDown(uint32_t keyCode, uint32_t charCode, bool repeat) {
  input_.keyDown(keyCode, charCode, repeat);
}

void HeadlessPlatform::keyUp(uint32_t keyCode, uint32_t charCode) {
  input_.keyUp(keyCode, charCode);
}

void HeadlessPlatform::mouseMove(double x, double y) {
  input_.mouseMove(x, y);
}

namespace {
MouseButton buttonOf(int button) {
  // Numbers other than 1 and 2 count as the left button.
  return button == 1 ? MouseButton::Middle : button == 2 ? MouseButton::Right : MouseButton::Left;
}
}  // namespace

void HeadlessPlatform::mouseDown(int button) {
  input_.mouseButton(buttonOf(button), true);
}
void HeadlessPlatform::mouseUp(int button) {
  input_.mouseButton(buttonOf(button), false);
}

void HeadlessPlatform::mouseWheel(int delta) {
  input_.mouseWheel(delta);
}

void HeadlessPlatform::touchBegin(int id, double x, double y) {
  input_.touchBegin(id, x, y);
}

void HeadlessPlatform::touchMove(int id, double x, double y) {
  input_.touchMove(id, x, y);
}

void HeadlessPlatform::touchEnd(int id, double x, double y) {
  input_.touchEnd(id, x, y);
}

void HeadlessPlatform::showError(std::string_view message) {
  lastError_ = std::string(message);
  // The length is passed because a string_view need not end in a zero byte.
  std::fprintf(stderr, "Error: %.*s\n", int(message.size()), message.data());
}

std::shared_ptr<BitmapData> HeadlessPlatform::screenshot() {
  renderer_.renderStage(*stage_, frame_);
  return frame_.toBitmapData();
}

}  // namespace platform

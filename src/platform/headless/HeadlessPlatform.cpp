#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>

namespace platform {

HeadlessWindow::HeadlessWindow(Stage& stage, int width, int height)
    : stage_(stage), width_(width), height_(height), windowedWidth_(width), windowedHeight_(height) {
  stage_.reportDisplayState(DisplayState::Normal);
  stage_.displayStateHandler = [this](DisplayState s) { setFullScreen(s != DisplayState::Normal); };
}

void HeadlessWindow::setSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  if (!fullScreen_) {
    windowedWidth_ = width_;
    windowedHeight_ = height_;
  }
  stage_.resize(width_, height_);
}

void HeadlessWindow::setFullScreen(bool on) {
  if (on == fullScreen_) return;
  fullScreen_ = on;
  stage_.reportDisplayState(on ? DisplayState::FullScreenInteractive : DisplayState::Normal);
  FullScreenEvent e(events::kFullScreen, false, false, on, on);
  stage_.dispatchEvent(e);
  if (on) {
    width_ = int(stage_.fullScreenWidth());
    height_ = int(stage_.fullScreenHeight());
  } else {
    width_ = windowedWidth_;
    height_ = windowedHeight_;
  }
  stage_.resize(width_, height_);
}

void HeadlessWindow::setFocused(bool on) {
  if (on == focused_) return;
  focused_ = on;
  stage_.broadcast(on ? events::kActivate : events::kDeactivate);
}

HeadlessPlatform::HeadlessPlatform(int width, int height, std::filesystem::path assetRoot)
    : stage_(std::make_shared<Stage>(width, height)),
      window_(*stage_, width, height),
      assets_(std::move(assetRoot)) {}

void HeadlessPlatform::frame(int64_t elapsedMs) {
  clock_.advance(elapsedMs);
  stage_->broadcast(events::kEnterFrame);
}

void HeadlessPlatform::keyDown(uint32_t keyCode, uint32_t charCode, bool repeat) {
  KeyboardEvent e(events::kKeyDown, true, false, charCode, keyCode);
  e.repeat = repeat;
  stage_->dispatchEvent(e);
}

void HeadlessPlatform::keyUp(uint32_t keyCode, uint32_t charCode) {
  KeyboardEvent e(events::kKeyUp, true, false, charCode, keyCode);
  stage_->dispatchEvent(e);
}

void HeadlessPlatform::mouseMove(double x, double y) {
  stage_->setPointer(x, y);
  MouseEvent e(events::kMouseMove, true, false, x, y);
  e.buttonDown = buttonDown_;
  stage_->dispatchEvent(e);
}

void HeadlessPlatform::mouseButton(int button, bool down) {
  std::string_view type;
  switch (button) {
    case 1:
      type = down ? events::kMiddleMouseDown : events::kMiddleMouseUp;
      break;
    case 2:
      type = down ? events::kRightMouseDown : events::kRightMouseUp;
      break;
    default:
      type = down ? events::kMouseDown : events::kMouseUp;
      buttonDown_ = down;
      break;
  }
  MouseEvent e(type, true, false, stage_->pointerX(), stage_->pointerY());
  e.localX = e.stageX;
  e.localY = e.stageY;
  e.buttonDown = buttonDown_;
  stage_->dispatchEvent(e);
}

void HeadlessPlatform::mouseDown(int button) {
  mouseButton(button, true);
}
void HeadlessPlatform::mouseUp(int button) {
  mouseButton(button, false);
}

void HeadlessPlatform::mouseWheel(int delta) {
  MouseEvent e(events::kMouseWheel, true, false, stage_->pointerX(), stage_->pointerY());
  e.delta = delta;
  stage_->dispatchEvent(e);
}

void HeadlessPlatform::touchBegin(int id, double x, double y) {
  TouchEvent e(events::kTouchBegin, true, false, id, x, y);
  stage_->dispatchEvent(e);
}

void HeadlessPlatform::touchMove(int id, double x, double y) {
  TouchEvent e(events::kTouchMove, true, false, id, x, y);
  stage_->dispatchEvent(e);
}

void HeadlessPlatform::touchEnd(int id, double x, double y) {
  TouchEvent e(events::kTouchEnd, true, false, id, x, y);
  stage_->dispatchEvent(e);
}

std::shared_ptr<BitmapData> HeadlessPlatform::screenshot() {
  renderer_.renderStage(*stage_, frame_);
  return frame_.toBitmapData();
}

}  // namespace platform

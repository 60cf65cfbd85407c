/*
 * Drives a HeadlessPlatform as the program's host: createWindow applies the size and frame rate to
 * a stage that already exists, exec feeds it frames paced by the steady clock, and quit stops both
 * the loop and the platform. Fake joystick calls go straight to the static Input handlers, but
 * only while listening is on; devices plugged in earlier are found through connected(). Messages
 * and errors are kept in lists and echoed to standard error.
 */
#include "virelon/app/HeadlessHost.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "virelon/input/Input.h"

namespace virelon::app {

void FakeJoysticks::connect(int32_t id, std::string name, int32_t numAxes) {
  devices_.push_back({id, name, numAxes});
  if (listening_) Input::onJoystickConnected(id, name, numAxes);
}

void FakeJoysticks::disconnect(int32_t id) {
  for (auto it = devices_.begin(); it != devices_.end(); ++it) {
    if (it->id != id) continue;
    // Copied before the erase destroys the device, because the event still needs the name.
    const std::string name = it->name;
    devices_.erase(it);
    if (listening_) Input::onJoystickDisconnected(id, name);
    return;
  }
}

void FakeJoysticks::axis(int32_t id, int32_t axisIndex, double value) {
  if (listening_) Input::onJoyAxisMove(id, axisIndex, value);
}
void FakeJoysticks::buttonDown(int32_t id, int32_t button) {
  if (listening_) Input::onJoyButtonDown(id, button);
}
void FakeJoysticks::buttonUp(int32_t id, int32_t button) {
  if (listening_) Input::onJoyButtonUp(id, button);
}
void FakeJoysticks::hat(int32_t id, int32_t position) {
  if (listening_) Input::onJoyHatMove(id, 0, position);
}

HeadlessHost::HeadlessHost(std::filesystem::path assetRoot, int monitorWidth, int monitorHeight)
    : assetRoot_(std::move(assetRoot)),
      assets_(std::make_shared<platform::AssetLibrary>(assetRoot_)),
      window_(*this),
      monitorWidth_(monitorWidth),
      monitorHeight_(monitorHeight) {
  // The stage exists from the start (a window-less program still has one), sized at creation.
  platform_ = std::make_unique<platform::HeadlessPlatform>(1136, 640, assetRoot_);
  platform_->stage().setFullScreenSize(unsigned(monitorWidth_), unsigned(monitorHeight_));
  // Only entering full screen is passed on; leaving it calls nothing.
  platform_->stage().addEventListener(platform::events::kFullScreen, [this](platform::Event& e) {
    if (static_cast<platform::FullScreenEvent&>(e).fullScreen && window_.onFullScreen) window_.onFullScreen();
  });
}

void HeadlessHost::createWindow(const core::Map& attributes) {
  attributes_ = core::Map();
  for (const auto& entry : attributes) attributes_.set(entry.key, entry.value);
  const core::Value w = attributes.get("width");
  const core::Value h = attributes.get("height");
  // Only integer sizes count: a missing or fractional width or height falls back to 1136 or 640.
  platform_->window().setSize(w.isInt() ? w.asInt() : 1136, h.isInt() ? h.asInt() : 640);
  if (const core::Value rate = attributes.get("frameRate"); rate.isNumber()) frameRate = rate.asFloat();
  platform_->stage().frameRate = frameRate;
}

void HeadlessHost::showMessageBox(std::string_view title, std::string_view text, std::string_view logged) {
  messages_.push_back(std::string(title) + ": " + std::string(text));
  logError(std::string(title) + ": " + std::string(logged));
}

void HeadlessHost::logError(std::string_view line) {
  errorLines_.emplace_back(line);
  std::cerr << line << std::endl;
}

// If quit was called beforehand, this returns its code without running a frame. A rate of zero or
// less is paced as 65, and a rate of 50 gives 20 ms per frame.
int HeadlessHost::exec() {
  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::duration<double, std::milli>(1000.0 / (frameRate > 0 ? frameRate : 65));
  auto last = Clock::now();
  auto next = last;
  while (!exitCode_) {
    if (closeRequested && closeRequested()) return 0;
    const auto now = Clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
    // With 15.4 ms elapsed, the frame is told 15 and the other 0.4 stays in the next difference,
    // so the game's clock does not drift behind real time.
    last += elapsed;  // the sub-millisecond rest counts towards the next frame
    platform_->frame(elapsed.count());
    next += std::chrono::duration_cast<Clock::duration>(frame);
    // After a slow frame the schedule restarts from now, so missed frames are not made up in a
    // burst.
    if (next < Clock::now()) next = Clock::now();
    std::this_thread::sleep_until(next);
  }
  return *exitCode_;
}

void HeadlessHost::quit(int code) {
  exitCode_ = code;
  platform_->quit(code);
}

void HeadlessHost::restoreWindow() {
  platform_->window().setMinimized(false);
  if (window_.onRestore) window_.onRestore();
}

void HeadlessHost::Window::resize(int width, int height) { host_.platform_->window().setSize(width, height); }

// Once the flag has been set, it takes precedence over the platform window's own state.
bool HeadlessHost::Window::fullScreen() const { return flag_.value_or(host_.platform_->window().fullScreen()); }

bool HeadlessHost::Window::minimized() const { return host_.platform_->window().minimized(); }

}  // namespace virelon::app

#pragma once
// The application on the headless back end: no window, a clock that advances only when told to
// (tests) or with real time (run()), joysticks a test plugs in, and "Error" boxes written to the
// standard error stream (both kept for tests to read).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/HeadlessPlatform.h"
#include "virelon/input/JoystickSource.h"
#include "virelon/app/Host.h"

namespace virelon::app {

// Joysticks a test plugs in and moves.
class FakeJoysticks : public JoystickSource {
 public:
  std::vector<Device> connected() const override { return devices_; }
  void setListening(bool on) override { listening_ = on; }
  bool listening() const { return listening_; }

  void connect(int32_t id, std::string name, int32_t numAxes);
  void disconnect(int32_t id);
  void axis(int32_t id, int32_t axis, double value);
  void buttonDown(int32_t id, int32_t button);
  void buttonUp(int32_t id, int32_t button);
  void hat(int32_t id, int32_t position);

 private:
  std::vector<Device> devices_;
  bool listening_ = false;
};

class HeadlessHost : public Host {
 public:
  // assetRoot: the folder assets are served from (the program's folder in the real program).
  explicit HeadlessHost(std::filesystem::path assetRoot, int monitorWidth = 1920, int monitorHeight = 1080);

  void createWindow(const core::Map& attributes) override;
  platform::Stage& stage() override { return platform_->stage(); }
  HostWindow& window() override { return window_; }
  int32_t getTimer() const override { return platform_->clock().getTimer(); }
  // Input here arrives when a test sends it, not once a frame: the steps are only counted.
  void stepTaken() override { ++stepsTaken_; }
  int stepsTaken() const { return stepsTaken_; }
  // No frame is shown here unless a test stands in for a window's drawing and says when.
  int32_t frameShownAt() const override { return frameShownAt_; }
  void frameShown() { frameShownAt_ = getTimer(); }
  platform::AssetLibrary& assets() override { return *assets_; }
  std::shared_ptr<platform::AssetLibrary> assetsPtr() override { return assets_; }
  JoystickSource* joysticks() override { return &joysticks_; }
  void showMessageBox(std::string_view title, std::string_view text, std::string_view logged) override;
  void logError(std::string_view line) override;
  void setCursorVisible(bool visible) override { platform_->window().setCursorVisible(visible); }
  // Runs frames in real time, about `frameRate` per second, until quit() or the stop request.
  int exec() override;
  // Ends the main loop: exec() returns, and the platform runs no more frames, whoever drives them
  // (a test's or a benchmark's own loop included).
  void quit(int code) override;
  // The code quit() was given; none while the game runs.
  const std::optional<int>& exitCode() const { return exitCode_; }

  platform::HeadlessPlatform& platform() { return *platform_; }
  FakeJoysticks& fakeJoysticks() { return joysticks_; }
  // The boxes shown ("Error: " + text), and every line written to standard error.
  const std::vector<std::string>& messages() const { return messages_; }
  const std::vector<std::string>& errorLines() const { return errorLines_; }
  const core::Map& windowAttributes() const { return attributes_; }
  // The window is restored from being minimised.
  void restoreWindow();
  // Polled by exec between frames; true ends the loop with code 0 (the window was closed).
  std::function<bool()> closeRequested;
  double frameRate = 65;

 private:
  int stepsTaken_ = 0;
  int32_t frameShownAt_ = -1;
  class Window : public HostWindow {
   public:
    explicit Window(HeadlessHost& host) : host_(host) {}
    void resize(int width, int height) override;
    bool fullScreen() const override;
    void setFullScreenFlag(bool on) override { flag_ = on; }
    bool minimized() const override;

   private:
    HeadlessHost& host_;
    std::optional<bool> flag_;
  };

  std::filesystem::path assetRoot_;
  std::unique_ptr<platform::HeadlessPlatform> platform_;
  std::shared_ptr<platform::AssetLibrary> assets_;
  Window window_;
  FakeJoysticks joysticks_;
  std::vector<std::string> messages_;
  std::vector<std::string> errorLines_;
  core::Map attributes_;
  std::optional<int> exitCode_;
  int monitorWidth_, monitorHeight_;
};

}  // namespace virelon::app

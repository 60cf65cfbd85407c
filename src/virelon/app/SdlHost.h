#pragma once
// The application on the real window: the SDL back end behind the start-up's Host interface.
// The window opens at createWindow; until then the stage, the window and the joysticks do not
// exist. A window that cannot be opened (no display, no usable GL context) fails createWindow
// with the reason, which the start-up shows in the "Error" box.
#include <filesystem>
#include <memory>

#include "platform/headless/AssetLibrary.h"
#include "platform/sdl/SdlApplication.h"
#include "virelon/input/JoystickSource.h"
#include "virelon/app/Host.h"

namespace virelon::app {

class SdlHost final : public Host {
 public:
  explicit SdlHost(std::filesystem::path assetRoot);
  ~SdlHost() override;

  void createWindow(const core::Map& attributes) override;
  platform::Stage& stage() override;
  HostWindow& window() override { return window_; }
  int32_t getTimer() const override;
  void stepTaken() override {
    if (app_) app_->stepTaken();
  }
  int32_t frameShownAt() const override { return app_ ? app_->frameShownAt() : -1; }
  platform::AssetLibrary& assets() override { return *assets_; }
  std::shared_ptr<platform::AssetLibrary> assetsPtr() override { return assets_; }
  JoystickSource* joysticks() override { return app_ ? &joysticks_ : nullptr; }
  void showMessageBox(std::string_view title, std::string_view text, std::string_view logged) override;
  void logError(std::string_view line) override;
  void setCursorVisible(bool visible) override {
    if (app_) app_->window().setCursorVisible(visible);
  }
  int exec() override;
  void quit(int code) override;

  // The application, once the window is open (for the audio and network hooks between frames).
  platform::sdl::SdlApplication* application() { return app_.get(); }

 private:
  class Window final : public HostWindow {
   public:
    explicit Window(SdlHost& host) : host_(host) {}
    void resize(int width, int height) override;
    bool fullScreen() const override;
    void setFullScreenFlag(bool on) override;
    bool minimized() const override;

   private:
    SdlHost& host_;
  };

  // Forwards the platform's joystick devices and their events to the engine's input.
  class Joysticks final : public JoystickSource {
   public:
    explicit Joysticks(SdlHost& host) : host_(host) {}
    std::vector<Device> connected() const override;
    void setListening(bool on) override;
    // A device connected while the window is open: announced to the input when it listens
    // (devices already there when it starts listening are read through connected()).
    void arrived(platform::Joystick& joystick);

   private:
    void subscribe(platform::Joystick& joystick);

    SdlHost& host_;
    bool listening_ = false;
  };

  std::shared_ptr<platform::AssetLibrary> assets_;
  std::unique_ptr<platform::sdl::SdlApplication> app_;
  Window window_;
  Joysticks joysticks_;
};

}  // namespace virelon::app

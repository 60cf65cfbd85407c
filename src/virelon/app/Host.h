#pragma once
// The platform application as the start-up and the engine use it: one window with its stage, the
// millisecond clock, the asset library, joysticks, the "Error" message box, standard error and
// the main loop. A back end (the real window, or the headless one of tests) implements it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Value.h"

namespace platform {
class AssetLibrary;
class Stage;
}  // namespace platform

namespace virelon {
class JoystickSource;
}

namespace virelon::app {

// The application's one window.
class HostWindow {
 public:
  virtual ~HostWindow() = default;
  virtual void resize(int width, int height) = 0;
  // The window's own full-screen flag; setting it makes no request to the window system.
  virtual bool fullScreen() const = 0;
  virtual void setFullScreenFlag(bool on) = 0;
  virtual bool minimized() const = 0;

  // Window events: restored from minimised, and entered full screen. One handler each.
  std::function<void()> onRestore;
  std::function<void()> onFullScreen;
};

class Host {
 public:
  virtual ~Host() = default;

  // Opens the window. `attributes` holds the window fields (width, height, title, frameRate,
  // resizable, ...) and under "context" the rendering context's (vsync, background, ...).
  virtual void createWindow(const core::Map& attributes) = 0;
  // Valid once the window exists.
  virtual platform::Stage& stage() = 0;
  virtual HostWindow& window() = 0;

  // Milliseconds since the program started.
  virtual int32_t getTimer() const = 0;
  // Told after each fixed step of the game: the step has seen the input delivered before it. A
  // window that reads its events once a frame holds back a key's release until a step has seen
  // the key down; where input arrives otherwise, nothing is to be done.
  virtual void stepTaken() {}
  // The timer's value when the window last finished showing a frame (its picture on the screen),
  // or -1 where no frame is shown (a host without a screen). The engine lets a scene's time begin
  // there, so that the drawing of its first picture is none of its time.
  virtual int32_t frameShownAt() const { return -1; }
  virtual platform::AssetLibrary& assets() = 0;
  virtual std::shared_ptr<platform::AssetLibrary> assetsPtr() = 0;
  // The joysticks, or null where there are none.
  virtual JoystickSource* joysticks() = 0;

  // The message box titled `title` showing `text`. Standard error gets `title` + ": " +
  // `logged` first, which may say more than the box (the file a failure came from).
  virtual void showMessageBox(std::string_view title, std::string_view text, std::string_view logged) = 0;
  // One line on standard error: a failure the program goes on after (a scene that cannot be
  // loaded, a configuration value of the wrong type).
  virtual void logError(std::string_view line) = 0;
  // Shows or hides the mouse pointer over the window.
  virtual void setCursorVisible(bool visible) = 0;
  // Runs the main loop until the application ends; its exit code.
  virtual int exec() = 0;
  // Ends the main loop with this code (at the end of the current frame).
  virtual void quit(int code) = 0;
};

}  // namespace virelon::app

#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace platform {

class Stage;
class Joysticks;
namespace render::gl {
class GlRenderer;
}

// The program's one window as the engine sees it. Display-state requests (full screen or
// normal) go through the stage's displayState; the window reports the outcome there and raises
// "fullScreen" and "resize" on the stage.
class AppWindow {
 public:
  virtual ~AppWindow() = default;

  virtual int width() const = 0;
  virtual int height() const = 0;
  // Resizes the window in whole pixels; the stage follows and dispatches "resize" when the
  // size changed.
  virtual void resize(int width, int height) = 0;
  // The window's full-screen flag. Writing it changes the flag only and makes no request.
  virtual bool fullScreen() const = 0;
  virtual void setFullScreenFlag(bool on) = 0;
  virtual bool minimized() const = 0;
  virtual bool focused() const = 0;
  // The mouse pointer over the window; a hidden pointer still delivers clicks.
  virtual void setCursorVisible(bool visible) = 0;
  virtual bool cursorVisible() const = 0;

  // Window events: "restore" (the window came back from being minimised) and "full screen"
  // (the window entered full screen, by the program's request or otherwise). One subscriber
  // each; assigning an empty function unsubscribes.
  std::function<void()> onRestore;
  std::function<void()> onFullScreen;

 protected:
  void raiseRestore() {
    if (auto f = onRestore) f();
  }
  void raiseFullScreen() {
    if (auto f = onFullScreen) f();
  }
};

// What the engine needs of the application around it: the stage, the window, joysticks, the
// clock, work run between frames, the error box and the end of the run. Every call and every
// event happens on the main thread.
class Application {
 public:
  virtual ~Application() = default;

  virtual Stage& stage() = 0;
  virtual AppWindow& window() = 0;
  virtual Joysticks& joysticks() = 0;
  // Whole milliseconds since the application started; never goes back.
  virtual int32_t getTimer() const = 0;
  // The GL renderer drawing the window, or null where there is none (headless).
  virtual render::gl::GlRenderer* glRenderer() { return nullptr; }

  // Runs once per frame, on the main thread, after input and before "enterFrame": the place
  // where results queued by other threads (sound completions, HTTP replies) are delivered.
  // Hooks run in the order they were added.
  void addBetweenFramesHook(std::function<void()> hook) { hooks_.push_back(std::move(hook)); }

  // Ends the run after the current frame with this exit code.
  virtual void quit(int exitCode) = 0;
  // Shows a message box titled "Error" with the text (standard error where no box can be shown).
  virtual void showError(std::string_view message) = 0;

 protected:
  void runBetweenFramesHooks() {
    // A hook may add hooks: run a copy, and only those present when the round began.
    for (size_t i = 0, n = hooks_.size(); i < n; ++i) {
      auto hook = hooks_[i];
      hook();
    }
  }

 private:
  std::vector<std::function<void()>> hooks_;
};

}  // namespace platform

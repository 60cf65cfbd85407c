#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Joysticks.h"
#include "platform/app/StageInput.h"
#include "platform/display/Stage.h"
#include "platform/render/gl/GlRenderer.h"

namespace platform::sdl {

// How the window opens. The defaults are the game's: 1136 x 640 windowed, 65 frames per second
// with vsync, not resizable.
struct WindowOptions {
  std::string title = "Virelon";
  int width = 1136;
  int height = 640;
  double frameRate = 65;
  bool vsync = true;
  bool resizable = false;
  bool fullScreen = false;  // desktop full screen from the start
  bool hidden = false;
  std::optional<uint32_t> background = 0x000000;  // the stage colour
};

class SdlApplication;

// The SDL window behind AppWindow. Desktop full screen is requested through the stage's
// displayState; entering or leaving it (by request or from outside) updates the stage's state,
// dispatches "fullScreen" and "resize" there, and entering raises the window's full-screen event.
class SdlWindow final : public AppWindow {
 public:
  int width() const override { return width_; }
  int height() const override { return height_; }
  void resize(int width, int height) override;
  bool fullScreen() const override { return fullScreen_; }
  void setFullScreenFlag(bool on) override { fullScreen_ = on; }
  bool minimized() const override { return minimized_; }
  bool focused() const override { return focused_; }
  void setCursorVisible(bool visible) override;
  bool cursorVisible() const override { return cursorVisible_; }

  SDL_Window* handle() const { return window_; }

 private:
  friend class SdlApplication;
  SdlWindow(SDL_Window* w, Stage& stage, render::gl::GlRenderer*& renderer);
  void requestFullScreen(bool on);
  void onWindowEvent(const SDL_WindowEvent& e);
  // Takes the window's current size and full-screen state and reports changes to the stage.
  void sync();

  SDL_Window* window_;
  Stage& stage_;
  render::gl::GlRenderer*& renderer_;
  int width_ = 0, height_ = 0;
  bool fullScreen_ = false;
  bool minimized_ = false;
  bool focused_ = true;
  bool cursorVisible_ = true;
};

// The real program's application: one SDL window with a GL context drawn by the GL renderer,
// SDL input turned into stage events, joysticks with stable ids, and the main loop.
//
// Each frame: pending SDL events become stage, window and joystick events; the between-frames
// hooks run; "enterFrame" is broadcast on the stage; the stage is rendered and shown. exec()
// repeats this until the window is closed or quit() is called, paced to the frame rate (by
// vsync when the driver grants it, and by sleeping in any case, so 65 frames per second also
// holds where vsync is refused).
class SdlApplication final : public Application {
 public:
  // Opens the window and its context. Null, with the reason in `error`, when SDL, the window or
  // a usable GL context cannot be had.
  static std::unique_ptr<SdlApplication> create(const WindowOptions& options = {}, std::string* error = nullptr);
  ~SdlApplication() override;

  Stage& stage() override { return *stage_; }
  const StagePtr& stagePtr() const { return stage_; }
  SdlWindow& window() override { return *window_; }
  Joysticks& joysticks() override { return joysticks_; }
  int32_t getTimer() const override;
  render::gl::GlRenderer* glRenderer() override { return renderer_; }
  // Makes the window's GL context current (after another context was used on this thread).
  void makeCurrent();
  // Whether the driver accepted vsync.
  bool vsync() const { return vsync_; }

  // Runs frames until the window closes or quit(); returns the exit code (0 on close).
  int exec();
  // One frame without pacing; false once the run should end.
  bool frame();
  // Turns pending SDL events into stage, window and joystick events.
  void pumpEvents();
  // Renders the stage into the back buffer and shows it.
  void renderFrame();
  // The timer's value when renderFrame last showed a frame; -1 before the first.
  int32_t frameShownAt() const { return frameShownAt_; }

  // Key releases that wait for a step. The events are read once a frame, before the program's
  // fixed steps run inside "enterFrame": a key pressed and let go between two readings would
  // reach every step already let go, and its press would count for nothing. A program that runs
  // fixed steps turns this on and calls stepTaken() after each step; a release whose press no
  // step has seen is then held back and reaches the stage at the first reading after a step
  // (with the modifiers it came with). Turned off, every release passes at once, and any held
  // back goes out now.
  void setReleasesWaitForSteps(bool on);
  // A fixed step has run: it has seen every key pressed so far.
  void stepTaken() { unseenPresses_.clear(); }

  void quit(int exitCode) override;
  bool running() const { return running_; }
  void showError(std::string_view message) override;
  // The "Error" box without an application (start-up failures); standard error where no box
  // can be shown. Standard error gets "Error: " + `logged` when that is given (it may say more
  // than the box, such as the file the failure came from), else the box's message.
  static void showErrorBox(std::string_view message, SDL_Window* parent = nullptr, std::string_view logged = {});

 private:
  SdlApplication() = default;
  bool init(const WindowOptions& options, std::string* error);
  void onKey(const SDL_KeyboardEvent& e);
  // Sends the held-back releases whose press a step has seen.
  void releaseSeenKeys();
  void openJoystick(int deviceIndex);
  void closeJoystick(SDL_JoystickID instance);
  int joystickId(SDL_JoystickID instance) const;

  bool sdlStarted_ = false;
  SDL_Window* sdlWindow_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<render::gl::GlRenderer> rendererOwner_;
  render::gl::GlRenderer* renderer_ = nullptr;
  StagePtr stage_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<StageInput> input_;
  struct HeldRelease {
    uint32_t code, charCode, location;
    KeyModifiers modifiers;
  };
  bool releasesWaitForSteps_ = false;
  std::vector<uint32_t> unseenPresses_;  // keys pressed since the last step
  std::vector<HeldRelease> heldReleases_;
  Joysticks joysticks_;
  struct OpenJoystick {
    SDL_Joystick* handle;
    int id;
  };
  std::unordered_map<SDL_JoystickID, OpenJoystick> openJoysticks_;
  double frameRate_ = 65;
  bool vsync_ = false;
  bool running_ = true;
  int exitCode_ = 0;
  uint64_t startTicks_ = 0;
  int32_t frameShownAt_ = -1;
};

}  // namespace platform::sdl

#include "platform/sdl/SdlApplication.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Sanitizers.h"
#include "core/Trace.h"
#include "platform/app/FramePacer.h"
#include "platform/display/Event.h"
#include "platform/sdl/KeyMap.h"

namespace platform::sdl {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS;

void* glProc(const char* name) { return SDL_GL_GetProcAddress(name); }

// Whether the environment (or a hint) names the offscreen driver among the video drivers SDL
// may use (a comma-separated list, tried in order, compared without regard to case).
bool offscreenAsked() {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked == nullptr) return false;
  std::string_view list(asked);
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    if (name.size() == 9 && SDL_strncasecmp(name.data(), "offscreen", 9) == 0) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

bool onOffscreenDriver() {
  const char* current = SDL_GetCurrentVideoDriver();
  return current != nullptr && std::strcmp(current, "offscreen") == 0;
}

// Under the address sanitizer every shared library loaded so far (the GL driver SDL has just
// opened among them) stays loaded until the process ends. The leak checker reads their memory at
// exit: a driver unloaded with the window would leave the blocks only it pointed to reported as
// leaks from an unknown module, which no suppression can name.
void keepLoadedLibrariesForLeakChecks() {
  if constexpr (CORE_ADDRESS_SANITIZER) {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
          if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
            static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
          return 0;
        },
        &names);
    // Never closed: the reference taken here is the one that keeps the library.
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

// Why no window can open: SDL fell back to its offscreen driver (no window would be seen), or
// the display driver asked for by name (`driver`, SDL's words `why`) could not start. Names the
// display variables and how to run without a window.
std::string noDisplayMessage(const char* driver = nullptr, const std::string& why = {}) {
  const auto describe = [](const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == 0) return std::string(name) + " is unset";
    return std::string(name) + "=" + value + " cannot be reached";
  };
  const std::string asked = driver != nullptr ? std::string("SDL_VIDEODRIVER=") + driver + ", " : "";
  const std::string said = why.empty() ? "" : "; SDL says: " + why;
  return "No X11 or Wayland display to open the window on (" + asked + describe("DISPLAY") + ", " +
         describe("WAYLAND_DISPLAY") + said + "). To run without a window, set SDL_VIDEODRIVER=offscreen.";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Window

SdlWindow::SdlWindow(SDL_Window* w, Stage& stage, render::gl::GlRenderer*& renderer)
    : window_(w), stage_(stage), renderer_(renderer) {
  SDL_GetWindowSize(window_, &width_, &height_);
  fullScreen_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::resize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  int oldWidth = 0, oldHeight = 0;
  SDL_GetWindowSize(window_, &oldWidth, &oldHeight);
  SDL_SetWindowSize(window_, width, height);
  // A window of a new size is centred again for that size on its display: one opened at one
  // size and made smaller would keep the place centred for the first (a corner off the screen).
  if ((width != oldWidth || height != oldHeight) && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    SDL_SetWindowPosition(window_, int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                          int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)));
  }
  sync();
}

void SdlWindow::setCursorVisible(bool visible) {
  cursorVisible_ = visible;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindow::requestFullScreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    core::trace(std::string("Full screen could not be ") + (on ? "entered: " : "left: ") + SDL_GetError());
    stage_.reportDisplayState(fullScreen_ ? DisplayState::FullScreenInteractive : DisplayState::Normal);
    return;
  }
  sync();
}

void SdlWindow::sync() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  bool fullChanged = full != fullScreen_;
  fullScreen_ = full;
  width_ = w;
  height_ = h;
  if (renderer_) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    renderer_->setWindowSize(dw, dh);
  }
  if (fullChanged) {
    stage_.reportDisplayState(full ? DisplayState::FullScreenInteractive : DisplayState::Normal);
    FullScreenEvent e(events::kFullScreen, false, false, full, full);
    stage_.dispatchEvent(e);
  }
  stage_.resize(w, h);
  if (fullChanged && full) raiseFullScreen();
}

void SdlWindow::onWindowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      sync();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimized_ = false;
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (minimized_) {
        minimized_ = false;
        raiseRestore();
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (!focused_) {
        focused_ = true;
        stage_.broadcast(events::kActivate);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (focused_) {
        focused_ = false;
        stage_.broadcast(events::kDeactivate);
      }
      break;
    default:
      break;
  }
}

// While SDL looks for a display, libwayland's own complaint about a missing runtime folder
// ("error: XDG_RUNTIME_DIR is invalid or not set in the environment.") is kept off standard
// error: the program says in its own line that no display was found. Afterwards libwayland's
// lines go to standard error as its own handler writes them; with WAYLAND_DEBUG set (a trace
// asked for) nothing is hidden. libwayland is looked up, not linked: SDL loads it by this name.
namespace {

class QuietDisplayLogs {
 public:
  QuietDisplayLogs() {
    if (std::getenv("WAYLAND_DEBUG") != nullptr) return;
    static void* const wayland = ::dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NODELETE);
    if (wayland == nullptr) return;
    set_ = reinterpret_cast<SetHandler>(::dlsym(wayland, "wl_log_set_handler_client"));
    if (set_ != nullptr) set_(ignore);
  }
  ~QuietDisplayLogs() {
    if (set_ != nullptr) set_(toStandardError);
  }
  QuietDisplayLogs(const QuietDisplayLogs&) = delete;
  QuietDisplayLogs& operator=(const QuietDisplayLogs&) = delete;

 private:
  using Handler = void (*)(const char* format, va_list args);
  using SetHandler = void (*)(Handler);
  static void ignore(const char*, va_list) {}
  static void toStandardError(const char* format, va_list args) { std::vfprintf(stderr, format, args); }
  SetHandler set_ = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Application

std::unique_ptr<SdlApplication> SdlApplication::create(const WindowOptions& options, std::string* error) {
  std::unique_ptr<SdlApplication> app(new SdlApplication());
  if (!app->init(options, error)) return nullptr;
  return app;
}

bool SdlApplication::init(const WindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  // Video first, on its own: a display driver asked for by name does not fall back to the
  // offscreen one when there is no display but fails, and SDL says only "x11 not available".
  std::optional<QuietDisplayLogs> quiet(std::in_place);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    quiet.reset();
    const std::string why = SDL_GetError();
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver != nullptr && *driver != 0 && !offscreenAsked()) return fail(noDisplayMessage(driver, why));
    return fail("SDL could not start: " + why);
  }
  quiet.reset();
  const bool started = SDL_InitSubSystem(kSubsystems) == 0;
  const std::string why = started ? "" : SDL_GetError();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the hold taken above; kSubsystems keeps its own
  if (!started) return fail("SDL could not start: " + why);
  sdlStarted_ = true;
  // With no display SDL picks its offscreen driver by itself: the program would run with no
  // window and no word. That driver serves only those who ask for it.
  if (onOffscreenDriver() && !offscreenAsked()) return fail(noDisplayMessage());
  startTicks_ = SDL_GetTicks64();

  // Compatibility profile: supplied shader programs are GLSL 1.x.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  sdlWindow_ =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!sdlWindow_) return fail(std::string("The window could not be opened: ") + SDL_GetError());
  context_ = SDL_GL_CreateContext(sdlWindow_);
  if (!context_) return fail(std::string("No GL context: ") + SDL_GetError());
  keepLoadedLibrariesForLeakChecks();
  SDL_GL_MakeCurrent(sdlWindow_, context_);
  vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!o.vsync) SDL_GL_SetSwapInterval(0);
  frameRate_ = o.frameRate;

  std::string glError;
  rendererOwner_ = render::gl::GlRenderer::create(&glProc, &glError);
  if (!rendererOwner_) return fail("The GL renderer cannot run here: " + glError);
  renderer_ = rendererOwner_.get();
  render::setImageRenderer(renderer_, render::ImageRendererUse::WhenNeeded);

  stage_ = std::make_shared<Stage>(o.width, o.height, o.background);
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(std::max(SDL_GetWindowDisplayIndex(sdlWindow_), 0), &mode) == 0)
    stage_->setFullScreenSize(unsigned(std::max(mode.w, 0)), unsigned(std::max(mode.h, 0)));
  stage_->frameRate = o.frameRate;
  window_.reset(new SdlWindow(sdlWindow_, *stage_, renderer_));
  window_->sync();
  stage_->reportDisplayState(window_->fullScreen() ? DisplayState::FullScreenInteractive : DisplayState::Normal);
  stage_->displayStateHandler = [this](DisplayState s) { window_->requestFullScreen(s != DisplayState::Normal); };
  input_ = std::make_unique<StageInput>(*stage_);
  SDL_JoystickEventState(SDL_ENABLE);
  if (o.fullScreen) window_->requestFullScreen(true);
  return true;
}

SdlApplication::~SdlApplication() {
  for (auto& [instance, j] : openJoysticks_) SDL_JoystickClose(j.handle);
  openJoysticks_.clear();
  if (stage_) stage_->displayStateHandler = nullptr;
  if (context_) SDL_GL_MakeCurrent(sdlWindow_, context_);
  renderer_ = nullptr;
  rendererOwner_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
  if (sdlStarted_) SDL_QuitSubSystem(kSubsystems);
}

void SdlApplication::makeCurrent() { SDL_GL_MakeCurrent(sdlWindow_, context_); }

int32_t SdlApplication::getTimer() const { return int32_t(SDL_GetTicks64() - startTicks_); }

void SdlApplication::quit(int exitCode) {
  exitCode_ = exitCode;
  running_ = false;
}

void SdlApplication::showError(std::string_view message) { showErrorBox(message, sdlWindow_); }

namespace {

// The box may be shown by a child process the platform layer forks for it: the children the
// program had before the box opened are noted, so that ending the program ends the box's child
// with it (and nothing else the program started, such as a browser).
constexpr int kMaxNotedChildren = 64;
pid_t childrenBeforeBox[kMaxNotedChildren];
int childrenBeforeBoxCount = 0;

// Reads the program's children from /proc with system calls only (it runs in a signal handler)
// and calls `each` for every pid read; false when the list cannot be read.
template <typename Each>
bool forEachChild(Each each) {
  char path[64] = "/proc/self/task/";
  // The box is forked from the main thread, whose task id is the process id.
  char digits[24];
  int n = 0;
  for (long pid = long(::getpid()); pid > 0 && n < 23; pid /= 10) digits[n++] = char('0' + pid % 10);
  size_t at = std::strlen(path);
  while (n > 0) path[at++] = digits[--n];
  std::memcpy(path + at, "/children", 10);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1024];
  const ssize_t length = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  long pid = 0;
  for (ssize_t i = 0; i < length; ++i) {
    if (buffer[i] >= '0' && buffer[i] <= '9') {
      pid = pid * 10 + (buffer[i] - '0');
    } else if (pid > 0) {
      each(pid_t(pid));
      pid = 0;
    }
  }
  if (pid > 0) each(pid_t(pid));
  return true;
}

// While the "Error" box waits for a click, a termination request ends the program at once with
// the start-up failure's exit code (SDL's own handler would only queue a quit event nobody reads),
// and the box with it.
extern "C" void endOnTerminationRequest(int) {
  forEachChild([](pid_t child) {
    for (int i = 0; i < childrenBeforeBoxCount; ++i) {
      if (childrenBeforeBox[i] == child) return;
    }
    ::kill(child, SIGKILL);
  });
  std::_Exit(255);
}

}  // namespace

void SdlApplication::showErrorBox(std::string_view message, SDL_Window* parent, std::string_view logged) {
  std::string text(message);
  // Standard error first, so that a terminal or a log shows why the program stopped (the box
  // below waits for a click, and may not be seen at all).
  const std::string_view line = logged.empty() ? message : logged;
  std::fprintf(stderr, "Error: %.*s\n", int(line.size()), line.data());
  std::fflush(stderr);
  // The offscreen driver has no screen to show a box on (and nobody to click it).
  if (onOffscreenDriver() || offscreenAsked()) return;
  childrenBeforeBoxCount = 0;
  forEachChild([](pid_t child) {
    if (childrenBeforeBoxCount < kMaxNotedChildren) childrenBeforeBox[childrenBeforeBoxCount++] = child;
  });
  struct sigaction ending {};
  ending.sa_handler = endOnTerminationRequest;
  sigemptyset(&ending.sa_mask);
  struct sigaction oldTerm {}, oldInt {};
  sigaction(SIGTERM, &ending, &oldTerm);
  sigaction(SIGINT, &ending, &oldInt);
  // Where no box can open, standard error above is all there is.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text.c_str(), parent);
  sigaction(SIGTERM, &oldTerm, nullptr);
  sigaction(SIGINT, &oldInt, nullptr);
}

int SdlApplication::exec() {
  using Clock = std::chrono::steady_clock;
  FramePacer pacer(frameRate_);
  const auto start = Clock::now();
  auto micros = [&] { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count(); };
  while (running_) {
    if (!frame()) break;
    int64_t wait = pacer.waitAfterFrame(micros());
    if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
  }
  return exitCode_;
}

bool SdlApplication::frame() {
  pumpEvents();
  if (!running_) return false;
  runBetweenFramesHooks();
  stage_->broadcast(events::kEnterFrame);
  // A minimised window shows nothing; the game still runs.
  if (!window_->minimized()) renderFrame();
  return running_;
}

void SdlApplication::renderFrame() {
  renderer_->renderStage(*stage_);
  renderer_->endFrame();
  SDL_GL_SwapWindow(sdlWindow_);
  frameShownAt_ = getTimer();
  renderer_->frameShown();
}

void SdlApplication::setReleasesWaitForSteps(bool on) {
  releasesWaitForSteps_ = on;
  if (on) return;
  unseenPresses_.clear();
  releaseSeenKeys();
}

void SdlApplication::releaseSeenKeys() {
  std::vector<HeldRelease> due;
  std::erase_if(heldReleases_, [&](const HeldRelease& r) {
    const bool seen = std::find(unseenPresses_.begin(), unseenPresses_.end(), r.code) == unseenPresses_.end();
    if (seen) due.push_back(r);
    return seen;
  });
  for (const HeldRelease& r : due) {
    input_->setModifiers(r.modifiers);
    input_->keyUp(r.code, r.charCode, r.location);
  }
}

void SdlApplication::pumpEvents() {
  // Releases held back since an earlier reading happened before anything read now.
  releaseSeenKeys();
  SDL_Event e;
  const Uint32 windowId = SDL_GetWindowID(sdlWindow_);
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        running_ = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID == windowId) {
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) running_ = false;
          window_->onWindowEvent(e.window);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        onKey(e.key);
        break;
      case SDL_MOUSEMOTION:
        input_->mouseMove(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        MouseButton b;
        if (e.button.button == SDL_BUTTON_LEFT)
          b = MouseButton::Left;
        else if (e.button.button == SDL_BUTTON_RIGHT)
          b = MouseButton::Right;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
          b = MouseButton::Middle;
        else
          break;
        stage_->setPointer(e.button.x, e.button.y);
        input_->mouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int delta = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (delta != 0) input_->mouseWheel(delta);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        double x = double(e.tfinger.x) * window_->width(), y = double(e.tfinger.y) * window_->height();
        int id = int(e.tfinger.fingerId & 0x7FFFFFFF);
        if (e.type == SDL_FINGERDOWN)
          input_->touchBegin(id, x, y);
        else if (e.type == SDL_FINGERMOTION)
          input_->touchMove(id, x, y);
        else
          input_->touchEnd(id, x, y);
        break;
      }
      case SDL_JOYDEVICEADDED:
        openJoystick(e.jdevice.which);
        break;
      case SDL_JOYDEVICEREMOVED:
        closeJoystick(e.jdevice.which);
        break;
      case SDL_JOYAXISMOTION:
        joysticks_.axisMove(joystickId(e.jaxis.which), e.jaxis.axis, Joysticks::axisFromRaw(e.jaxis.value));
        break;
      case SDL_JOYBUTTONDOWN:
        joysticks_.buttonDown(joystickId(e.jbutton.which), e.jbutton.button);
        break;
      case SDL_JOYBUTTONUP:
        joysticks_.buttonUp(joystickId(e.jbutton.which), e.jbutton.button);
        break;
      case SDL_JOYHATMOTION:
        // SDL's hat bits are the engine's: up 1, right 2, down 4, left 8.
        joysticks_.hatMove(joystickId(e.jhat.which), e.jhat.hat, e.jhat.value);
        break;
      case SDL_JOYBALLMOTION:
        joysticks_.trackballMove(joystickId(e.jball.which), e.jball.ball, e.jball.xrel, e.jball.yrel);
        break;
      default:
        break;
    }
  }
}

void SdlApplication::onKey(const SDL_KeyboardEvent& e) {
  const SDL_Keysym& k = e.keysym;
  KeyModifiers m;
  m.ctrl = (k.mod & KMOD_CTRL) != 0;
  m.alt = (k.mod & KMOD_ALT) != 0;
  m.shift = (k.mod & KMOD_SHIFT) != 0;
  input_->setModifiers(m);
  uint32_t code = keyCodeFor(k.sym, k.scancode);
  uint32_t ch = charCodeFor(k.sym, k.mod);
  uint32_t location = keyLocationFor(k.sym);
  if (e.type == SDL_KEYDOWN) {
    // Pressed again before a step saw it let go: to the steps it stays down.
    std::erase_if(heldReleases_, [code](const HeldRelease& r) { return r.code == code; });
    if (releasesWaitForSteps_ && e.repeat == 0 &&
        std::find(unseenPresses_.begin(), unseenPresses_.end(), code) == unseenPresses_.end())
      unseenPresses_.push_back(code);
    input_->keyDown(code, ch, e.repeat != 0, location);
  } else if (std::find(unseenPresses_.begin(), unseenPresses_.end(), code) != unseenPresses_.end()) {
    heldReleases_.push_back({code, ch, location, m});
  } else {
    input_->keyUp(code, ch, location);
  }
}

void SdlApplication::openJoystick(int deviceIndex) {
  SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (openJoysticks_.count(instance)) return;
  SDL_Joystick* j = SDL_JoystickOpen(deviceIndex);
  if (!j) {
    core::trace(std::string("Joystick could not be opened: ") + SDL_GetError());
    return;
  }
  instance = SDL_JoystickInstanceID(j);
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(j), guid, sizeof guid);
  const char* name = SDL_JoystickName(j);
  // Listed before the connection is announced, so input arriving meanwhile finds its device.
  OpenJoystick& open = openJoysticks_[instance];
  open = {j, -1};
  open.id = joysticks_.connect(guid, name ? name : "Joystick", SDL_JoystickNumAxes(j), SDL_JoystickNumButtons(j),
                               SDL_JoystickNumHats(j));
}

void SdlApplication::closeJoystick(SDL_JoystickID instance) {
  auto it = openJoysticks_.find(instance);
  if (it == openJoysticks_.end()) return;
  OpenJoystick j = it->second;
  openJoysticks_.erase(it);
  joysticks_.disconnect(j.id);
  SDL_JoystickClose(j.handle);
}

int SdlApplication::joystickId(SDL_JoystickID instance) const {
  auto it = openJoysticks_.find(instance);
  return it == openJoysticks_.end() ? -1 : it->second.id;
}

}  // namespace platform::sdl

/*
 * Puts the SDL application behind the Host interface and wires its events to the engine.
 * createWindow turns the attribute map into options, opens the application and then hands its GL
 * renderer to the shared post-processing and texture utilities; the destructor withdraws it again.
 * Window callbacks are relayed through window_, and joystick callbacks go to the static Input
 * handlers while listening is on. Before the window opens, the window calls do nothing or answer
 * false, while stage and exec throw.
 */
#include "virelon/app/SdlHost.h"

#include <cstdio>
#include <stdexcept>

#include "core/Numbers.h"
#include "virelon/engine/Engine.h"
#include "virelon/input/Input.h"
#include "virelon/graphics/GLUtil.h"
#include "virelon/graphics/shaders/PostProcess.h"

namespace virelon::app {
namespace {

// Starts from the defaults of WindowOptions and replaces a field only when the map holds a value
// of the right type, so a missing or mistyped attribute leaves its default in place.
platform::sdl::WindowOptions optionsFrom(const core::Map& attributes) {
  platform::sdl::WindowOptions options;
  const auto number = [&](const core::Map& map, std::string_view key, double fallback) {
    const core::Value v = map.get(key);
    return v.isNumber() ? v.asFloat() : fallback;
  };
  const auto flag = [&](const core::Map& map, std::string_view key, bool fallback) {
    const core::Value v = map.get(key);
    return v.isBool() ? v.asBool() : fallback;
  };
  if (const core::Value title = attributes.get("title"); title.isString()) options.title = title.asString();
  options.width = core::toInt32(number(attributes, "width", options.width));
  options.height = core::toInt32(number(attributes, "height", options.height));
  options.frameRate = number(attributes, "frameRate", options.frameRate);
  options.resizable = flag(attributes, "resizable", options.resizable);
  options.fullScreen = flag(attributes, "fullscreen", options.fullScreen);
  options.hidden = flag(attributes, "hidden", options.hidden);
  if (const core::Map* context = attributes.get("context").getIfMap()) {
    options.vsync = flag(*context, "vsync", options.vsync);
    if (const core::Value background = context->get("background"); background.isInt()) {
      // The cast keeps the bit pattern: a colour stored as the integer -1 becomes 0xFFFFFFFF.
      options.background = static_cast<uint32_t>(background.asInt());
    }
  }
  return options;
}

}  // namespace

SdlHost::SdlHost(std::filesystem::path assetRoot)
    : assets_(std::make_shared<platform::AssetLibrary>(std::move(assetRoot))), window_(*this), joysticks_(*this) {}

// The body runs before the members are destroyed, so app_ and its renderer can still be compared
// here. A post-processing renderer that belongs to something else is left in place.
SdlHost::~SdlHost() {
  // Post-processing passes made from now on have no renderer to draw with.
  if (app_ && graphics::PostProcess::renderer == app_->glRenderer()) graphics::PostProcess::renderer = nullptr;
  // Images handled after the window is gone keep their pixels.
  if (app_ && app_->glRenderer() != nullptr) graphics::GLUtil::useRenderer(nullptr);
}

void SdlHost::createWindow(const core::Map& attributes) {
  std::string error;
  app_ = platform::sdl::SdlApplication::create(optionsFrom(attributes), &error);
  // app_ stays null after a failure, so the host goes on behaving as if no window had been opened.
  if (!app_) throw std::runtime_error("Could not open the window: " + error);
  // The engine runs fixed steps inside the frame and reports each one (Engine::postUpdate).
  app_->setReleasesWaitForSteps(true);
  // window_.onRestore is looked up when the event arrives, not now, so the handler may be set or
  // replaced after the window opens; an empty one is skipped. The full-screen relay below works
  // the same way.
  app_->window().onRestore = [this] {
    if (window_.onRestore) window_.onRestore();
  };
  app_->window().onFullScreen = [this] {
    if (window_.onFullScreen) window_.onFullScreen();
  };
  app_->joysticks().onConnect = [this](platform::Joystick& joystick) { joysticks_.arrived(joystick); };
  // The window's GL renderer draws the post-processing passes.
  graphics::PostProcess::renderer = app_->glRenderer();
  // Without a GL renderer the window still opens, but the engine is told that shaders are not
  // available.
  Engine::shadersSupported = graphics::PostProcess::renderer != nullptr;
  // The texture utilities learn the real limit and upload through the window's renderer.
  graphics::GLUtil::useRenderer(app_->glRenderer());
}


platform::Stage& SdlHost::stage() {
  if (!app_) throw std::logic_error("SdlHost: the window is not open yet");
  return app_->stage();
}

// Reads 0 until the window is open, since the clock belongs to the application.
int32_t SdlHost::getTimer() const { return app_ ? app_->getTimer() : 0; }

void SdlHost::showMessageBox(std::string_view title, std::string_view text, std::string_view logged) {
  // The platform's box is titled "Error", the only box the program shows.
  (void)title;
  // The null handle lets the box appear without a parent window, as when createWindow itself has
  // failed.
  platform::sdl::SdlApplication::showErrorBox(text, app_ ? app_->window().handle() : nullptr, logged);
}

void SdlHost::logError(std::string_view line) {
  // The explicit length is needed because a string_view need not end in a null character.
  std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
  std::fflush(stderr);
}

int SdlHost::exec() {
  if (!app_) throw std::logic_error("SdlHost: the window is not open yet");
  return app_->exec();
}

void SdlHost::quit(int code) {
  if (app_) app_->quit(code);
}

void SdlHost::Window::resize(int width, int height) {
  if (host_.app_) host_.app_->window().resize(width, height);
}
bool SdlHost::Window::fullScreen() const { return host_.app_ && host_.app_->window().fullScreen(); }
void SdlHost::Window::setFullScreenFlag(bool on) {
  if (host_.app_) host_.app_->window().setFullScreenFlag(on);
}
bool SdlHost::Window::minimized() const { return host_.app_ && host_.app_->window().minimized(); }

std::vector<JoystickSource::Device> SdlHost::Joysticks::connected() const {
  std::vector<Device> devices;
  if (!host_.app_) return devices;
  for (const auto& joystick : host_.app_->joysticks().connected()) {
    devices.push_back({joystick->id(), joystick->name(), joystick->numAxes()});
  }
  return devices;
}

// Before the window opens only the flag is recorded; arrived applies it to devices that connect
// later. Otherwise the handlers of the devices already connected are installed or cleared at once,
// without announcing those devices.
void SdlHost::Joysticks::setListening(bool on) {
  listening_ = on;
  if (!host_.app_) return;
  for (const auto& joystick : host_.app_->joysticks().connected()) subscribe(*joystick);
}

// Handlers go in before the announcement, so they are already in place when Input learns of the
// device.
void SdlHost::Joysticks::arrived(platform::Joystick& joystick) {
  subscribe(joystick);
  if (listening_) Input::onJoystickConnected(joystick.id(), joystick.name(), joystick.numAxes());
}

// Brings one device's handlers in line with listening_. Each handler is assigned, not added, so
// subscribing twice does not deliver events twice.
void SdlHost::Joysticks::subscribe(platform::Joystick& joystick) {
  const int32_t id = joystick.id();
  if (!listening_) {
    joystick.onAxisMove = {};
    joystick.onButtonDown = {};
    joystick.onButtonUp = {};
    joystick.onHatMove = {};
    joystick.onTrackballMove = {};
    joystick.onDisconnect = {};
    return;
  }
  // The handlers capture the id by value and not the joystick reference, so they do not depend on
  // the device object's lifetime. The disconnect handler carries a copy of the name for the same
  // reason.
  joystick.onAxisMove = [id](int axis, double value) { Input::onJoyAxisMove(id, axis, value); };
  joystick.onButtonDown = [id](int button) { Input::onJoyButtonDown(id, button); };
  joystick.onButtonUp = [id](int button) { Input::onJoyButtonUp(id, button); };
  joystick.onHatMove = [id](int hat, int position) { Input::onJoyHatMove(id, hat, position); };
  joystick.onTrackballMove = [id](int ball, double dx, double dy) { Input::onJoyBallMove(id, ball, dx, dy); };
  const std::string name = joystick.name();
  joystick.onDisconnect = [id, name] { Input::onJoystickDisconnected(id, name); };
}

}  // namespace virelon::app

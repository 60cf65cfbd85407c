#include "virelon/app/ApplicationMain.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/FileError.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/Pool.h"
#include "core/Trace.h"
#include "platform/display/Stage.h"
#include "platform/store/SharedObject.h"
#include "virelon/Config.h"
#include "virelon/ConfigRanges.h"
#include "virelon/engine/Engine.h"
#include "virelon/input/Input.h"
#include "virelon/app/Host.h"
#include "virelon/app/Preloader.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/Universal.h"
#include "virelon/behavior/Script.h"
#include "platform/audio/NullAudio.h"
#include "virelon/Data.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Joystick.h"
#include "virelon/models/Media.h"
#include "virelon/models/Sound.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/Animation.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/models/collision/Mask.h"
#include "virelon/models/scene/TileLayer.h"
#include "virelon/utils/PlatformSaveStores.h"
#include "virelon/utils/SaveText.h"
#include "virelon/utils/Utils.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::app {

namespace {

// What a process that ends with the game loaded leaves to the system (see create).
std::vector<std::shared_ptr<void>>* leftAtExit = nullptr;

}  // namespace

void ApplicationMain::leaveLoadedGameAtExit() {
  if (!engine && retired_.empty() && !universal && !rootClip) return;
  leftAtExit = new std::vector<std::shared_ptr<void>>();
  leftAtExit->push_back(std::move(engine));
  for (auto& old : retired_) leftAtExit->push_back(std::move(old));
  leftAtExit->push_back(std::move(universal));
  leftAtExit->push_back(std::move(rootClip));
}

VirelonPreloader::VirelonPreloader() {
  addEventListener(platform::events::kComplete, [this](platform::Event&) { onLoaded(); });
}

void VirelonPreloader::onLoaded() { [[maybe_unused]] SplashBox box; }

int ApplicationMain::run(Host& host) {
  // Blocks of a scene's size (decoded images, texture storage) go back to the system as they are
  // freed instead of staying resident among the next scene's blocks.
  core::heap::keepLargeBlocksMapped();
  // A script that ends the game ends the host's main loop after the current frame, so the exit
  // save and the teardown below run in order.
  Universal::host = &host;
  int code = -1;
  try {
    main();
    code = host.exec();
  } catch (const core::FileError& e) {
    // A failure during start-up, or one that escapes a frame, ends the program with the box;
    // standard error also names the file a failure came from.
    host.showMessageBox("Error", e.what(), e.describe());
    code = -1;
  } catch (const std::exception& e) {
    host.showMessageBox("Error", e.what(), e.what());
    code = -1;
  }
  shutdown();
  return code;
}

void ApplicationMain::shutdown() {
  // The exit save: a store that cannot be written is traced like any failed save, the others
  // are still written and the program ends normally.
  if (Input::store) {
    Input::store->flushAll([](std::string_view, const std::exception& e) {
      core::trace(std::string("Error: Failed to flush save file: ") + e.what());
    });
  }
  utils::Utils::setSaveStores(nullptr);
  // Everything that refers to the host goes before the host does.
  Input::resetStatics();
  Engine::resetStatics();
  models::Joystick::resetStatics();
  retired_.clear();
  engine.reset();
  resetSceneStatics();
  models::Media::assets = nullptr;
  models::Media::warn = nullptr;
  models::Media::warned.clear();
  if (universal && rootClip) rootClip->removeChild(universal.get());
  universal.reset();
  if (rootClip && rootClip->parent() != nullptr) rootClip->parent()->removeChild(rootClip.get());
  rootClip.reset();
  Input::joysticks = nullptr;
  behavior::Script::exitHook = nullptr;
  Universal::host = nullptr;
}

void ApplicationMain::main() {
  Universal::setupTracing(true);
  loadConfig();
  Input::loadInputConfig();
  Universal::setupTracing();
  installConfigHooks();
  Host* host = Universal::host;
  if (host != nullptr) {
    models::Media::assets = host->assetsPtr();
    models::Media::warn = [host](std::string_view line) { host->logError(line); };
    // The windowed back end installs its own device; headless runs play on the silent one.
    if (!models::Media::audio) models::Media::audio = std::make_shared<platform::NullAudio>(false);
    Input::joysticks = host->joysticks();
  }
  if (!Input::store) {
    Input::store = std::make_shared<platform::SharedObjectStore>(
        platform::SharedObjectStore::defaultFolder(build.packageName), std::make_shared<utils::SaveTextCodec>());
  }
  // A save that cannot be written is told on standard error, tracing or not (the store tells it
  // once until a write succeeds again).
  Input::store->setWriteFailure([](const std::filesystem::path& file, std::string_view reason) {
    if (Universal::host == nullptr) return;
    Universal::host->logError("Error: " + file.string() + ": the save cannot be written: " + std::string(reason) +
                              " (the file keeps what it held; each later save tries again)");
  });
  // Saved games and settings share the one file store, so the exit flush writes them all.
  utils::Utils::setSaveStores(std::make_shared<utils::PlatformSaveStores>(Input::store));
  create(core::Value());
}

void ApplicationMain::loadConfig() {
  constexpr std::string_view kConfigFile = "config/game-config.json";
  const std::optional<std::filesystem::path> resolved = resolveInProgramFolder(kConfigFile);
  const std::string file = resolved ? resolved->string() : std::string(kConfigFile);
  // A file above the bound is refused before any of it is read: it is read whole and parsed at once.
  if (resolved) {
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(*resolved, error);
    const std::uintmax_t size = regular ? std::filesystem::file_size(*resolved, error) : 0;
    if (regular && !error && size > config_ranges::kLargestFileBytes) {
      const std::string problem = std::to_string(size) + " bytes, more than the " +
                                  std::to_string(config_ranges::kLargestFileBytes >> 20) +
                                  " MiB a configuration file may hold";
      throw core::FileError(std::string(kConfigFile) + ": " + problem, file, problem, false);
    }
  }
  const std::string text = getConfigText(kConfigFile);
  try {
    Config::loadFromString(text);
  } catch (const core::JsonError& e) {
    // A missing or unreadable file reads as empty text, which the parser refuses with a message
    // about the text; the line on standard error says what is wrong with the file instead, as it
    // does for a file of no text or of blanks only. The parser's message is then about no text
    // at all, so the line leaves it out.
    std::string problem = text.empty() && resolved ? core::unreadableReason(*resolved) : std::string();
    if (problem.empty() && text.find_first_not_of(" \t\r\n") == std::string::npos) {
      problem = text.empty() ? "the file is empty" : "the file holds only blanks";
    }
    const bool aboutNoText = !problem.empty();
    if (!aboutNoText) problem = e.what();
    throw core::FileError(e.what(), file, problem, !aboutNoText);
  } catch (const std::exception& e) {
    throw core::FileError(e.what(), file, "not a JSON object");
  }
  // Values their key does not take and keys left out that no game runs without are named on
  // standard error with what was taken instead.
  if (Universal::host != nullptr) {
    for (const std::string& problem : Config::problems) Universal::host->logError("Warning: " + file + ": " + problem);
  }
}

core::Map ApplicationMain::windowAttributes() {
  auto context = core::makeMap();
  context->set("antialiasing", 0);
  context->set("background", 0);
  context->set("colorDepth", 32);
  context->set("depth", true);
  context->set("hardware", true);
  context->set("stencil", true);
  context->set("type", core::Value());
  context->set("vsync", true);
  core::Map attributes;
  attributes.set("allowHighDPI", false);
  attributes.set("alwaysOnTop", false);
  attributes.set("borderless", false);
  attributes.set("element", core::Value());
  attributes.set("frameRate", 65);
  attributes.set("fullscreen", false);
  attributes.set("height", 640);
  attributes.set("hidden", false);
  attributes.set("maximized", false);
  attributes.set("minimized", false);
  attributes.set("parameters", core::Value::map());
  attributes.set("resizable", false);
  attributes.set("title", build.title);
  attributes.set("width", 1136);
  attributes.set("x", core::Value());
  attributes.set("y", core::Value());
  attributes.set("context", core::Value(context));
  return attributes;
}

std::vector<std::string> ApplicationMain::preloadPaths(std::string_view text, std::string_view imgBase) {
  std::vector<std::string> paths;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty()) {
      for (size_t at = line.find("IMG_BASE"); at != std::string::npos; at = line.find("IMG_BASE", at + imgBase.size())) {
        line.replace(at, 8, imgBase);
      }
      paths.push_back(std::move(line));
    }
    start = end + 1;
  }
  return paths;
}

void ApplicationMain::create(const core::Value& config) {
  // A process that ends while the game is loaded, anywhere but through the end of run() (a
  // test's std::exit, say), leaves the engine and its display tree to the system: torn down
  // during static destruction they would use tables already destroyed. Registered after those
  // tables were made, the handler runs before any of them goes.
  static const int leaving = std::atexit(leaveLoadedGameAtExit);
  (void)leaving;
  Host& host = *Universal::host;
  meta.clear();
  meta.set("build", "1");
  meta.set("company", "Virelon");
  meta.set("file", build.title);
  meta.set("name", build.title);
  meta.set("packageName", build.packageName);
  meta.set("version", "1.0.0");

  core::Map attributes = windowAttributes();
  if (const core::Map* overrides = config.getIfMap()) {
    core::Map* context = attributes.get("context").getIfMap();
    for (const auto& entry : *overrides) {
      if (attributes.contains(entry.key)) {
        attributes.set(entry.key, entry.value);
      } else if (context != nullptr && context->contains(entry.key)) {
        context->set(entry.key, entry.value);
      }
    }
  }
  host.createWindow(attributes);
  platform::Stage& stage = host.stage();
  stage.align = "TL";
  stage.scaleMode = "noScale";
  if (!rootClip) {
    rootClip = std::make_shared<platform::Sprite>();
    stage.addChild(rootClip);
  }

  universal = std::make_shared<Universal>();
  rootClip->addChild(universal);  // on the stage: the screen is set up here

  // The asset library loads lazily from the program's folder, so no library is loaded yet and
  // the preload list marks nothing; it is still read, as a start-up step.
  preloadPaths(getConfigText("config/preloadPaths.txt"), Engine::IMG_BASE);

  auto preloader = std::make_shared<VirelonPreloader>();
  rootClip->addChild(preloader);
  platform::Event complete(platform::events::kComplete);
  preloader->dispatchEvent(complete);
  rootClip->removeChild(preloader.get());
  universal->preloaderComplete();
}

void ApplicationMain::reloadGame() {
  for (const auto& listener : std::vector<std::function<void()>>(reloadListeners)) listener();
  // Every class's static state, in this order (the scripting interface's joins with its
  // subsystem).
  graphics::G::resetStatics();
  models::Actor::resetStatics();
  models::Collision::resetStatics();
  models::collision::CollisionInfo::resetStatics();
  models::Font::resetStatics();
  models::GameModel::resetStatics();
  models::Joystick::resetStatics();
  models::SoundChannel::resetStatics();
  models::SoundChannel::channels.clear();
  models::SoundChannel::soundFinished = nullptr;
  models::Animation::resetStatics();
  utils::motion::TweenManager::resetStatics();
  utils::Utils::resetStatics();
  Data::resetStatics();
  Input::resetStatics();
  Engine::resetStatics();
  if (universal && rootClip) rootClip->removeChild(universal.get());
  // The old engine may be the caller (a reload from inside a frame): it lives until the next
  // reload.
  retired_.clear();
  if (engine) retired_.push_back(std::move(engine));
  Input::loadInputConfig();
  universal = std::make_shared<Universal>();
  if (rootClip) rootClip->addChild(universal);
  universal->preloaderComplete();
}

void ApplicationMain::installConfigHooks() {
  Config::hooks.setDebugDraw = [](bool on) {
    Engine::DEBUG_DRAW = on;
    // Switched off: the physics debug view's last drawing goes.
    if (!on && Engine::engine != nullptr && Engine::engine->debugLayer) Engine::engine->debugLayer->graphics().clear();
  };
  Config::hooks.reloadGame = [] { reloadGame(); };
  Config::hooks.reloadScreen = [] {
    if (Engine::engine != nullptr) Engine::engine->reloadScreen();
  };
  Config::hooks.loadInputConfig = [] { Input::loadInputConfig(); };
  Config::hooks.setupTracing = [](bool force) { Universal::setupTracing(force); };
  Config::hooks.setStatsVisible = [](bool visible) {
    if (Engine::engine != nullptr) Engine::engine->setStatsVisible(visible);
  };
}

void ApplicationMain::resetSceneStatics() {
  models::Animation::resetStatics();
  utils::motion::TweenManager::resetStatics();
  models::GameModel::resetStatics();
  Data::resetStatics();
  models::SoundChannel::resetStatics();
  models::SoundChannel::channels.clear();
  models::SoundChannel::soundFinished = nullptr;
  models::Font::resetStatics();
  models::Collision::resetStatics();
  models::collision::CollisionInfo::resetStatics();
}

void ApplicationMain::resetForTests() {
  shutdown();
  reloadListeners.clear();
  Config::hooks = {};
  Universal::host = nullptr;
  Universal::windowWidth = Universal::windowHeight = Universal::logicalWidth = Universal::logicalHeight = 0;
}

}  // namespace virelon::app

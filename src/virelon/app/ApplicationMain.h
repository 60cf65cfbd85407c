#pragma once
// The program's start-up: main reads the configuration and the controls, create opens the one
// window, puts the root display object Universal on the stage (which sets the screen up), shows
// the preloader and, once preloading is complete, has Universal create the Engine. run wraps
// it all: a failure during start-up shows the "Error" message box and ends with exit code -1;
// otherwise the exit code is the main loop's.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"
#include "platform/display/DisplayObjectContainer.h"

namespace virelon {
class Engine;
}

namespace virelon::app {

class Host;
class Universal;

// The build's names of the program.
struct BuildInfo {
  std::string title;
  std::string packageName;
  std::string version;
};

class ApplicationMain {
 public:
  static inline BuildInfo build{"Vosk", "com.virelon.vosk", "1.0.0"};
  static inline core::Map meta;
  // The root clip on the stage that holds Universal.
  static inline platform::SpritePtr rootClip;
  static inline std::shared_ptr<Universal> universal;
  // The engine made when preloading completed (it holds Universal as its root).
  static inline std::shared_ptr<Engine> engine;
  static inline std::vector<std::function<void()>> reloadListeners;

  // The whole program on a host: main, create, then the main loop.
  static int run(Host& host);

  static void main();
  // Reads "config/game-config.json" into Config. A file that cannot be read or parsed fails with
  // the parser's message (a core::FileError that also names the file and its problem).
  static void loadConfig();
  // `config`: window fields overriding the defaults (null at a normal start).
  static void create(const core::Value& config);
  // Tears the engine down and builds a fresh one in the same window, without preloading again.
  static void reloadGame();

  // The window attributes create passes to the host.
  static core::Map windowAttributes();
  // The preload list's paths: one per non-empty line (split at "\n" only), with every
  // "IMG_BASE" replaced by the asset-scale folder.
  static std::vector<std::string> preloadPaths(std::string_view text, std::string_view imgBase);

  // Drops the engine and everything that refers to the host (after the main loop ended).
  static void shutdown();
  // What a configuration reload reapplies (Config::hooks).
  static void installConfigHooks();
  // Forgets the program's state (tests).
  static void resetForTests();
  // Forgets the game data, the game model, the tile cache, the sound channels and the default
  // font, so that the next start reads the data files again.
  static void resetSceneStatics();

 private:
  static void leaveLoadedGameAtExit();
  static inline std::vector<std::shared_ptr<Engine>> retired_;
};

}  // namespace virelon::app

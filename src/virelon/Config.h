#pragma once
// The game's settings, read once at start from "config/game-config.json". A key the file lacks
// gets the empty value of its type, but for the keys no game runs without (the stage size, the
// scale, the first scene, the asset scales and the controls), which get their fallbacks. Top-level
// fields named "config-" + flag are sections merged in when the build has that flag (see `defines`).
//
// A second loadFromString is a reload: it traces every changed key and reapplies what each one
// affects through the reload hooks, which the engine installs (so this class needs none of it).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"

namespace virelon {

struct Scale;

class Config {
 public:
  static inline bool landscape = false;
  static inline bool autorotate = false;
  static inline int32_t scaleMode = 0;
  static inline int32_t stageWidth = 0;
  static inline int32_t stageHeight = 0;
  static inline int32_t initSceneID = 0;
  // The file gives no usable first scene: the engine starts on the lowest scene id the game lists
  // (and sets initSceneID to it).
  static inline bool initSceneIsLowest = false;
  static inline int32_t physicsMode = 0;
  static inline double gameScale = 0;
  static inline bool forceHiResAssets = false;
  static inline bool antialias = false;
  static inline bool pixelsnap = false;
  static inline bool startInFullScreen = false;
  static inline bool disposeImages = false;
  static inline bool adPositionBottom = false;
  static inline bool testAds = false;
  static inline bool releaseMode = false;
  static inline bool showConsole = false;
  static inline bool debugDraw = false;
  static inline bool disableBackButton = false;
  static inline bool useGciLogging = false;
  static inline core::Map keys;
  // The file's asset scales, a name that is none of the five counting as 1x; 1x alone when it
  // lists none.
  static inline std::vector<const Scale*> scales;
  static inline core::Value toolsetInterfaceHost;  // text or null; never used (no toolset connection is made)
  static inline core::Value toolsetInterfacePort;  // an integer from 0 (none) to 65535, or null
  static inline core::Value buildConfig;

  // The merged settings of the last load (null before the first).
  static inline core::Value data;
  // What the last load found wrong with the settings, one line per value: the key, what it takes,
  // what the file holds and what was taken (`stageWidth: expected an integer from 1 to 8192, not
  // text "wide" (taken as 320)`). Named are a value of a type the key does not take (null
  // included), a number outside the key's range (see ConfigRanges.h), a name that is no mode, key
  // or asset scale, and a key no game runs without that the file leaves out (`stageWidth: left
  // out, expected ...`). A size, scale, scene id or port that is not a number in its range is
  // replaced by the key's fallback; a flag or a name of another type is still converted as the
  // conversions say (and an unknown name gives the first mode, no key or 1x).
  static inline std::vector<std::string> problems;
  // The build's flags selecting "config-" sections.
  static const core::Map& defines();

  // What a changed key reapplies on a reload; an empty hook does nothing.
  struct ReloadHooks {
    std::function<void(bool)> setDebugDraw;
    std::function<void()> reloadGame;
    std::function<void()> reloadScreen;
    std::function<void()> loadInputConfig;
    std::function<void(bool force)> setupTracing;
    std::function<void(bool)> setStatsVisible;
  };
  static inline ReloadHooks hooks;

  // Parses and applies a configuration text; a byte-order mark before it is skipped. Throws
  // core::JsonError with the parser's message for text that is not JSON (a missing file reads as
  // empty text), or std::runtime_error for a JSON value that is not an object.
  static void loadFromString(std::string_view text, bool allowReload = true);
  // Merges the fields of `source` into `target`, applying the sections the build selects.
  static core::Value loadMap(const core::Value& source, const core::Value& target);
  static void setStaticFields();
  static core::Map asMap(const core::Value& object);

  static void resetStatics();
};

}  // namespace virelon

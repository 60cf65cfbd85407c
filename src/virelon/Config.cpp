#include "virelon/Config.h"

#include <cmath>
#include <stdexcept>

#include "core/Json.h"
#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/graphics/Scale.h"
#include "virelon/graphics/ScaleMode.h"
#include "virelon/models/PhysicsMode.h"

namespace virelon {
namespace {

constexpr std::string_view kSectionPrefix = "config-";

core::Value field(std::string_view name) {
  const core::Map* map = Config::data.getIfMap();
  return map != nullptr ? map->get(name) : core::Value();
}

bool flag(const core::Value& v) {
  if (const bool* b = v.getIfBool()) return *b;
  if (v.isNumber()) return core::toInt32(v.asFloat()) != 0;
  return false;
}

int32_t integer(const core::Value& v) {
  if (const bool* b = v.getIfBool()) return *b ? 1 : 0;
  if (v.isNumber()) return core::toInt32(v.asFloat());
  return 0;
}

double number(const core::Value& v) { return v.isNumber() ? v.asFloat() : 0.0; }

// A text is taken whole; a number or boolean gives its text form; anything else null.
core::Value text(const core::Value& v) {
  if (v.isString()) return v;
  if (v.isNumber() || v.isBool()) return core::Value(v.toString());
  return {};
}

std::string textOrEmpty(const core::Value& v) {
  const core::Value t = text(v);
  return t.isString() ? t.asString() : std::string();
}

}  // namespace

const core::Map& Config::defines() {
  // The Linux desktop build's flags. A section "config-linux" or "config-desktop" applies here;
  // "config-windows" does not.
  static const core::Map flags{{"linux", core::Value("1")},      {"desktop", core::Value("1")},
                               {"native", core::Value("1")},     {"sys", core::Value("1")},
                               {"box2d", core::Value("2.4.1")},  {"mbs", core::Value("1.0.0")},
                               {"virelon", core::Value("3.5.0")}, {"use_tilemap", core::Value("1")}};
  return flags;
}

core::Map Config::asMap(const core::Value& object) {
  core::Map map;
  if (const core::Map* fields = object.getIfMap()) {
    for (const auto& entry : *fields) map.set(entry.key, entry.value);
  }
  return map;
}

core::Value Config::loadMap(const core::Value& source, const core::Value& target) {
  const core::Map* fields = source.getIfMap();
  core::Map* into = target.getIfMap();
  if (fields == nullptr || into == nullptr) return target;
  for (const auto& entry : *fields) {
    if (entry.key.starts_with(kSectionPrefix)) {
      if (defines().contains(std::string_view(entry.key).substr(kSectionPrefix.size()))) loadMap(entry.value, target);
    } else {
      into->set(entry.key, entry.value);
    }
  }
  return target;
}

void Config::setStaticFields() {
  landscape = flag(field("landscape"));
  autorotate = flag(field("autorotate"));
  scaleMode = ScaleMode::fromString(textOrEmpty(field("scaleMode")));
  stageWidth = integer(field("stageWidth"));
  stageHeight = integer(field("stageHeight"));
  initSceneID = integer(field("initSceneID"));
  physicsMode = PhysicsMode::fromString(textOrEmpty(field("physicsMode")));
  gameScale = number(field("gameScale"));
  forceHiResAssets = flag(field("forceHiResAssets"));
  antialias = flag(field("antialias"));
  pixelsnap = flag(field("pixelsnap"));
  startInFullScreen = flag(field("startInFullScreen"));
  disposeImages = flag(field("disposeImages"));
  adPositionBottom = flag(field("adPositionBottom"));
  testAds = flag(field("testAds"));
  releaseMode = flag(field("releaseMode"));
  showConsole = flag(field("showConsole"));
  debugDraw = flag(field("debugDraw"));
  disableBackButton = flag(field("disableBackButton"));
  useGciLogging = flag(field("useGciLogging"));
  keys = asMap(field("keys"));
  scales.clear();
  if (const core::List* list = field("scales").getIfList()) {
    for (const core::Value& entry : *list) scales.push_back(&Scale::fromString(textOrEmpty(entry)));
  }
  toolsetInterfaceHost = text(field("toolsetInterfaceHost"));
  toolsetInterfacePort = field("toolsetInterfacePort");
  buildConfig = field("buildConfig");
}

void Config::loadFromString(std::string_view configText, bool allowReload) {
  const core::Value parsed = core::parseJson(configText);
  if (!parsed.isMap()) throw std::runtime_error("config/game-config.json does not hold a JSON object");
  const core::Value old = data;
  data = loadMap(parsed, core::Value::map());
  setStaticFields();
  if (old.isNull() || !allowReload) return;

  bool gameReload = false;
  bool screenReload = false;
  for (const auto& entry : *old.asMap()) {
    const std::string before = entry.value.toString();
    const std::string after = data.asMap()->get(entry.key).toString();
    if (before == after) continue;
    core::trace("value of " + entry.key + " changed: " + before + " -> " + after);
    const std::string_view name = entry.key;
    if (name == "debugDraw") {
      if (hooks.setDebugDraw) hooks.setDebugDraw(debugDraw);
    } else if (name == "disposeImages" || name == "physicsMode") {
      gameReload = true;
    } else if (name == "antialias" || name == "forceHiResAssets" || name == "gameScale" || name == "scaleMode" ||
               name == "scales" || name == "stageHeight" || name == "stageWidth") {
      screenReload = true;
    } else if (name == "keys") {
      if (hooks.loadInputConfig) hooks.loadInputConfig();
    } else if (name == "releaseMode" || name == "useGciLogging") {
      if (hooks.setupTracing) hooks.setupTracing(!releaseMode);
    } else if (name == "showConsole") {
      if (hooks.setStatsVisible) hooks.setStatsVisible(showConsole);
    }
  }
  if (gameReload) {
    if (hooks.reloadGame) hooks.reloadGame();
  } else if (screenReload) {
    if (hooks.reloadScreen) hooks.reloadScreen();
  }
}

void Config::resetStatics() {
  data = core::Value();
  setStaticFields();
}

}  // namespace virelon

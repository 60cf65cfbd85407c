#include "virelon/Config.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Json.h"
#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/ConfigRanges.h"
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

// A key the file holds, null included (a missing key is no problem: it gets its empty value).
bool present(std::string_view name) {
  const core::Map* map = Config::data.getIfMap();
  return map != nullptr && map->contains(name);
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

// A value as a problem names it: its kind and, cut short, its JSON.
std::string described(const core::Value& v) {
  if (v.isNull()) return "null";
  const char* kind = v.isString() ? "text"
                     : v.isBool() ? "a boolean"
                     : v.isNumber() ? "a number"
                     : v.isList() ? "a list"
                     : v.isMap() ? "an object"
                                 : "a value";
  constexpr size_t kLongest = 40;
  // A number as written in a file, without the ".0" its JSON form gives a whole float.
  std::string json = v.isFloat() ? core::formatNumber(v.asFloat()) : core::toJson(v);
  if (json.size() > kLongest) {
    size_t cut = kLongest - 3;
    while (cut > 0 && (static_cast<unsigned char>(json[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    json = json.substr(0, cut) + "...";
  }
  return std::string(kind) + " " + json;
}

// Notes a value its key does not take (a missing key is no problem): the key, what it takes,
// what it holds and what it was taken as.
void note(std::string_view key, const core::Value& v, std::string_view expected, std::string_view takenAs) {
  Config::problems.push_back(std::string(key) + ": expected " + std::string(expected) + ", not " + described(v) +
                             " (taken as " + std::string(takenAs) + ")");
}

void expect(std::string_view key, const core::Value& v, bool taken, std::string_view expected,
            std::string_view takenAs) {
  if (!taken && present(key)) note(key, v, expected, takenAs);
}

// The fields by conversion. A value of another type than its key's is converted all the same
// (a number is a flag, not 0 being true; a boolean an integer; a fraction truncated) and named.
bool flagField(std::string_view key) {
  const core::Value v = field(key);
  const bool result = flag(v);
  expect(key, v, v.isBool(), "a boolean", result ? "true" : "false");
  return result;
}

// An integer key also keeps to its range: a value outside it, converted or not, is named and
// replaced by the key's fallback, so no size or id is ever 0, negative, wrapped or huge.
int32_t integerField(std::string_view key) {
  const core::Value v = field(key);
  int32_t result = integer(v);
  if (!present(key)) return result;
  const config_ranges::IntegerRange& range = *config_ranges::integerRange(key);
  const bool whole = v.isInt() || (v.isFloat() && std::trunc(v.asFloat()) == v.asFloat());
  // The number itself, not its 32-bit conversion, is held to the range (1e12 does not wrap into it).
  const double converted = v.isNumber() ? std::trunc(v.asFloat()) : double(result);
  const bool inside = config_ranges::inRange(range, converted);
  if (!inside) result = range.fallback;
  if (!whole || !inside) note(key, v, config_ranges::describe(range), core::formatInt(result));
  return result;
}

// gameScale: a number whose window (the stage times it) is neither empty nor beyond the largest
// side; outside that it is named and 1 is taken.
double gameScaleField(std::string_view key) {
  const core::Value v = field(key);
  double result = number(v);
  if (!present(key)) return result;
  const int64_t w = std::max<int64_t>(Config::stageWidth, 1);
  const int64_t h = std::max<int64_t>(Config::stageHeight, 1);
  const bool inside = v.isNumber() && config_ranges::windowFits(result, w, h);
  if (!inside) result = config_ranges::kGameScaleFallback;
  if (!inside) note(key, v, config_ranges::describeGameScale(w, h), core::formatNumber(result));
  return result;
}

// A name (of a mode): a number or a boolean is taken in its text form, which names no mode.
std::string nameField(std::string_view key) {
  const core::Value v = field(key);
  const std::string result = textOrEmpty(v);
  expect(key, v, v.isString(), "text", "\"" + result + "\"");
  return result;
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
  problems.clear();
  landscape = flagField("landscape");
  autorotate = flagField("autorotate");
  scaleMode = ScaleMode::fromString(nameField("scaleMode"));
  stageWidth = integerField("stageWidth");
  stageHeight = integerField("stageHeight");
  initSceneID = integerField("initSceneID");
  physicsMode = PhysicsMode::fromString(nameField("physicsMode"));
  gameScale = gameScaleField("gameScale");
  forceHiResAssets = flagField("forceHiResAssets");
  antialias = flagField("antialias");
  pixelsnap = flagField("pixelsnap");
  startInFullScreen = flagField("startInFullScreen");
  disposeImages = flagField("disposeImages");
  adPositionBottom = flagField("adPositionBottom");
  testAds = flagField("testAds");
  releaseMode = flagField("releaseMode");
  showConsole = flagField("showConsole");
  debugDraw = flagField("debugDraw");
  disableBackButton = flagField("disableBackButton");
  useGciLogging = flagField("useGciLogging");
  const core::Value keyTable = field("keys");
  keys = asMap(keyTable);
  expect("keys", keyTable, keyTable.isMap(), "an object", "no controls");
  scales.clear();
  const core::Value scaleList = field("scales");
  expect("scales", scaleList, scaleList.isList(), "a list of texts", "no scales");
  if (const core::List* list = scaleList.getIfList()) {
    for (size_t i = 0; i < list->size(); ++i) {
      const core::Value& entry = (*list)[i];
      scales.push_back(&Scale::fromString(textOrEmpty(entry)));
      if (!entry.isString()) note("scales[" + std::to_string(i) + "]", entry, "text", scales.back()->name);
    }
  }
  const core::Value host = field("toolsetInterfaceHost");
  toolsetInterfaceHost = text(host);
  expect("toolsetInterfaceHost", host, host.isString(), "text", core::toJson(toolsetInterfaceHost));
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

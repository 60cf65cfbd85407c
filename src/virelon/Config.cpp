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
#include "virelon/input/Key.h"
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

// Notes a key no game runs without that the file leaves out.
void noteLeftOut(std::string_view key, std::string_view expected, std::string_view takenAs) {
  Config::problems.push_back(std::string(key) + ": left out, expected " + std::string(expected) + " (taken as " +
                             std::string(takenAs) + ")");
}

void expect(std::string_view key, const core::Value& v, bool taken, std::string_view expected,
            std::string_view takenAs) {
  if (!taken && present(key)) note(key, v, expected, takenAs);
}

// The fields by conversion. A value of another type than its key's is converted all the same
// (a number is a flag, not 0 being true) and named.
bool flagField(std::string_view key) {
  const core::Value v = field(key);
  const bool result = flag(v);
  expect(key, v, v.isBool(), "a boolean", result ? "true" : "false");
  return result;
}

// An integer key keeps to its range: anything but a number inside it (a boolean, a text, null)
// is named and replaced by the key's fallback, so no size or id is ever 0, negative, wrapped or
// huge; a fraction inside it is truncated and named. `needed`: the key is named when left out and
// its fallback taken too. The first scene's fallback is the lowest scene id (initSceneIsLowest).
int32_t integerField(std::string_view key, bool needed) {
  const core::Value v = field(key);
  const config_ranges::IntegerRange& range = *config_ranges::integerRange(key);
  const bool firstScene = key == "initSceneID";
  const std::string fallback = firstScene ? "the lowest scene id" : core::formatInt(range.fallback);
  if (!present(key)) {
    if (!needed) return integer(v);
    noteLeftOut(key, config_ranges::describe(range), fallback);
    if (firstScene) Config::initSceneIsLowest = true;
    return range.fallback;
  }
  // The number itself, not its 32-bit conversion, is held to the range (1e12 does not wrap into it).
  const double truncated = v.isNumber() ? std::trunc(v.asFloat()) : 0.0;
  if (!v.isNumber() || !config_ranges::inRange(range, truncated)) {
    note(key, v, config_ranges::describe(range), fallback);
    if (firstScene) Config::initSceneIsLowest = true;
    return range.fallback;
  }
  const int32_t result = integer(v);
  if (!v.isInt() && truncated != v.asFloat()) note(key, v, config_ranges::describe(range), core::formatInt(result));
  return result;
}

// gameScale: a number whose window (the stage times it) is neither empty nor beyond the largest
// side; outside that, or left out, it is named and 1 is taken.
double gameScaleField(std::string_view key) {
  const core::Value v = field(key);
  const int64_t w = std::max<int64_t>(Config::stageWidth, 1);
  const int64_t h = std::max<int64_t>(Config::stageHeight, 1);
  const std::string expected = config_ranges::describeGameScale(w, h);
  const std::string fallback = core::formatNumber(config_ranges::kGameScaleFallback);
  if (!present(key)) {
    noteLeftOut(key, expected, fallback);
    return config_ranges::kGameScaleFallback;
  }
  if (v.isNumber() && config_ranges::windowFits(v.asFloat(), w, h)) return v.asFloat();
  note(key, v, expected, fallback);
  return config_ranges::kGameScaleFallback;
}

// A mode by its name: a number or a boolean is taken in its text form, which names no mode; any
// name but the mode's own gives the first mode, and is named.
template <class Mode>
int32_t modeField(std::string_view key) {
  const core::Value v = field(key);
  const int32_t result = Mode::fromString(textOrEmpty(v));
  const bool known = v.isString() && config_ranges::isOneOf(Mode::names, v.asString());
  expect(key, v, known, "one of " + config_ranges::oneOf(Mode::names), Mode::toString(result));
  return result;
}

// The controls: an object of control name to its list of key names. A control whose value is not
// a list gets no key; a name not in the key table (or not a text) stands for no key.
core::Map keysField() {
  const core::Value v = field("keys");
  if (!present("keys")) noteLeftOut("keys", "an object of controls and their key names", "no controls");
  expect("keys", v, v.isMap(), "an object of controls and their key names", "no controls");
  core::Map controls = Config::asMap(v);
  for (const auto& entry : controls) {
    const std::string control = "keys." + entry.key;
    const core::List* names = entry.value.getIfList();
    if (names == nullptr) {
      note(control, entry.value, "a list of key names", "no keys");
      continue;
    }
    for (size_t i = 0; i < names->size(); ++i) {
      const core::Value& name = (*names)[i];
      if (name.isString() && Key::keyboardNameMap().contains(name.asString())) continue;
      note(control + "[" + std::to_string(i) + "]", name, config_ranges::kKeyNameExpected, "no key");
    }
  }
  return controls;
}

// The asset scales: each entry by its name, any other value counting as 1x; a file that lists
// none (or leaves the key out) gets 1x alone.
std::vector<const Scale*> scalesField() {
  std::vector<std::string_view> names;
  for (const Scale* s : Scale::all()) names.push_back(s->name);
  const std::string scaleName = config_ranges::oneOf(names);
  const std::string expected = "a list of at least one of " + scaleName;
  const std::string fallback = std::string(Scale::X1.name);
  const core::Value v = field("scales");
  std::vector<const Scale*> scales;
  if (!present("scales")) {
    noteLeftOut("scales", expected, fallback);
  } else if (const core::List* list = v.getIfList(); list == nullptr || list->empty()) {
    note("scales", v, expected, fallback);
  } else {
    for (size_t i = 0; i < list->size(); ++i) {
      const core::Value& entry = (*list)[i];
      scales.push_back(&Scale::fromString(textOrEmpty(entry)));
      if (!entry.isString() || scales.back()->name != entry.asString()) {
        note("scales[" + std::to_string(i) + "]", entry, scaleName, scales.back()->name);
      }
    }
  }
  if (scales.empty()) scales.push_back(&Scale::X1);
  return scales;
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
  initSceneIsLowest = false;
  landscape = flagField("landscape");
  autorotate = flagField("autorotate");
  scaleMode = modeField<ScaleMode>("scaleMode");
  stageWidth = integerField("stageWidth", true);
  stageHeight = integerField("stageHeight", true);
  initSceneID = integerField("initSceneID", true);
  physicsMode = modeField<PhysicsMode>("physicsMode");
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
  keys = keysField();
  scales = scalesField();
  const core::Value host = field("toolsetInterfaceHost");
  toolsetInterfaceHost = text(host);
  expect("toolsetInterfaceHost", host, host.isString(), "text", core::toJson(toolsetInterfaceHost));
  // Neither the port nor the build's settings are used; they are only held to their types.
  toolsetInterfacePort =
      present("toolsetInterfacePort") ? core::Value(integerField("toolsetInterfacePort", false)) : core::Value();
  buildConfig = field("buildConfig");
  if (present("buildConfig") && !buildConfig.isMap()) {
    note("buildConfig", buildConfig, "an object", "{}");
    buildConfig = core::Value::map();
  }
}

void Config::loadFromString(std::string_view configText, bool allowReload) {
  // A byte-order mark only says the text is UTF-8, which it is anyway; the packer's reader skips
  // one too.
  if (configText.starts_with("\xEF\xBB\xBF")) configText.remove_prefix(3);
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

#pragma once
// The control tables the level scenes of the sample game carry in their descriptions, and one run
// of a level under a table: the level entered afresh, the table's controls held and let go at
// their steps (counted from the level's first step), until the level is won or the step limit is
// reached. The win test and the level solver (tools/levels) run levels through this one harness,
// so a table the solver writes plays the same way in the test.
//
// A table is written in a scene's "description" after "controls:" as tokens "<step>+<Control>"
// (held from that step) and "<step>-<Control>" (let go at that step), e.g.
// "controls: 1+Up 3-Up 4+Right 60-Right". After it the description may hold tables for a person
// who stands still a while before the first press, each after " | after <steps>:", e.g.
// "controls: 18+Right 28-Right | after 200: 230+Right 240-Right": the table that wins when no
// press comes before that step. A wait without a table of its own is played as the level's
// table moved later by the wait (in a room where nothing moves before the explorer does, the
// same play).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "scripts/SampleGame.h"

namespace scripttest {

// Ten seconds of fixed steps: a level must be won within them (the time trial's cave-in comes
// just after).
inline constexpr int kLevelStepLimit = 1000;

// The tokens of a table from `text` up to the next " | " part; an error for a malformed token.
inline std::vector<ControlEvent> parseControlTokens(const std::string& text) {
  std::istringstream in(text.substr(0, text.find('|')));
  std::vector<ControlEvent> out;
  std::string token;
  while (in >> token) {
    const size_t sign = token.find_first_of("+-");
    if (sign == 0 || sign == std::string::npos || sign + 1 == token.size() ||
        !std::all_of(token.begin(), token.begin() + long(sign), [](char c) { return c >= '0' && c <= '9'; })) {
      throw std::runtime_error("bad control token '" + token + "'");
    }
    out.push_back({std::stoi(token.substr(0, sign)), token.substr(sign + 1), token[sign] == '+'});
  }
  return out;
}

// The table written after "controls:" in `text` (up to a waiting table's " | "); an error for a
// malformed token. No "controls:" gives no table (nullopt).
inline std::optional<std::vector<ControlEvent>> parseControlTable(const std::string& text) {
  const size_t at = text.find("controls:");
  if (at == std::string::npos) return std::nullopt;
  return parseControlTokens(text.substr(at + 9));
}

// The table `text` holds for a person who stands still for `steps` steps ("| after <steps>:"),
// none when it holds no such table; an error for a malformed token.
inline std::optional<std::vector<ControlEvent>> parseWaitingTable(const std::string& text, int steps) {
  const std::string mark = "| after " + std::to_string(steps) + ":";
  const size_t at = text.find(mark);
  if (at == std::string::npos) return std::nullopt;
  return parseControlTokens(text.substr(at + mark.size()));
}

// The waits (in steps) of the tables `text` holds for a person who stands still first ("| after
// <steps>:"), in the order written.
inline std::vector<int> waitsOf(const std::string& text) {
  std::vector<int> out;
  const std::string mark = "| after ";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    const size_t digits = at + mark.size();
    size_t end = digits;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end > digits && end < text.size() && text[end] == ':') out.push_back(std::stoi(text.substr(digits, end - digits)));
  }
  return out;
}

// The table moved `steps` later.
inline std::vector<ControlEvent> shiftedTable(std::vector<ControlEvent> table, int steps) {
  for (ControlEvent& e : table) e.step += steps;
  return table;
}

// The table a person who stands still for `wait` steps first plays: the level's own table for
// that wait, else its own table moved later by the wait (its own table when `wait` is 0). None
// when the level has no table; an error for a malformed token.
inline std::optional<std::vector<ControlEvent>> tableAfterWait(const std::string& description, int wait) {
  const auto own = parseControlTable(description);
  if (!own || wait == 0) return own;
  if (auto given = parseWaitingTable(description, wait)) return given;
  return shiftedTable(*own, wait);
}

inline std::string formatControlTable(const std::vector<ControlEvent>& table) {
  std::string out = "controls:";
  for (const ControlEvent& e : table) out += " " + std::to_string(e.step) + (e.down ? "+" : "-") + e.control;
  return out;
}

// The table without its last press (and that press's release): what "cut short" means for the
// tests.
inline std::vector<ControlEvent> withoutLastPress(const std::vector<ControlEvent>& table) {
  std::vector<ControlEvent> out = table;
  for (size_t i = out.size(); i-- > 0;) {
    if (!out[i].down) continue;
    const ControlEvent press = out[i];
    out.erase(out.begin() + long(i));
    for (size_t j = i; j < out.size(); ++j) {
      if (!out[j].down && out[j].control == press.control) {
        out.erase(out.begin() + long(j));
        break;
      }
    }
    break;
  }
  return out;
}

// A level scene of the description: a scene (or a stamp of a layout) with the level behaviour.
struct LevelScene {
  int32_t id = 0;
  std::string file;
  std::string description;
};

// Every scene of the description's scenes/ files that carries the "Scene Behavior", in file and
// id order.
inline std::vector<LevelScene> levelScenesOf(const packer::DescriptionFiles& files) {
  std::vector<LevelScene> out;
  auto hasLevelBehaviour = [](const nlohmann::json& scene) {
    if (!scene.contains("behaviors")) return false;
    for (const auto& b : scene["behaviors"]) {
      if (b.value("behavior", nlohmann::json()) == "Scene Behavior") return true;
    }
    return false;
  };
  for (const auto& [path, text] : files) {
    if (path.rfind("scenes/", 0) != 0 || path.size() < 5 || path.substr(path.size() - 5) != ".json") continue;
    nlohmann::json doc = nlohmann::json::parse(text);
    if (!doc.is_array()) doc = nlohmann::json::array({doc});
    for (const auto& item : doc) {
      if (item.contains("stamps")) {
        const auto& layout = item["layout"];
        for (const auto& stamp : item["stamps"]) {
          const auto& behaviourSource = stamp.contains("behaviors") ? stamp : layout;
          if (!hasLevelBehaviour(behaviourSource)) continue;
          out.push_back({stamp["id"].get<int32_t>(), path,
                         stamp.value("description", layout.value("description", std::string()))});
        }
      } else if (hasLevelBehaviour(item)) {
        out.push_back({item["id"].get<int32_t>(), path, item.value("description", std::string())});
      }
    }
  }
  std::sort(out.begin(), out.end(), [](const LevelScene& a, const LevelScene& b) { return a.id < b.id; });
  return out;
}

// The control table the sample game's level scene carries (empty for a scene with none).
inline const std::vector<ControlEvent>& sampleTableOf(int32_t scene) {
  static const std::map<int32_t, std::vector<ControlEvent>> tables = [] {
    std::map<int32_t, std::vector<ControlEvent>> out;
    for (const LevelScene& level : levelScenesOf(sampleDescription())) {
      out[level.id] = parseControlTable(level.description).value_or(std::vector<ControlEvent>{});
    }
    return out;
  }();
  static const std::vector<ControlEvent> none;
  const auto it = tables.find(scene);
  return it == tables.end() ? none : it->second;
}

// A box in scene pixels: left, top, width, height.
struct SceneBox {
  double x = 0, y = 0, w = 0, h = 0;
  // Whether the two share some area (boxes that only touch along an edge do not).
  bool overlaps(const SceneBox& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// Where the explorer is drawn: every frame of every animation of his keeps his figure within these
// pixels of its 32 x 32 frame (a little wider and taller than his body, the hat and the arms).
inline SceneBox figureOf(const ActorPtr& explorer) {
  return {explorer->getX(false) + 8, explorer->getY(false) + 7, 16, 22};
}

// The cells of a grid of `cell` pixels that a box covers some area of, as (row, column).
inline std::vector<std::pair<int, int>> cellsUnder(const SceneBox& b, int cell = 20) {
  std::vector<std::pair<int, int>> out;
  const int c0 = int(std::floor(b.x / cell)), c1 = int(std::ceil((b.x + b.w) / cell)) - 1;
  const int r0 = int(std::floor(b.y / cell)), r1 = int(std::ceil((b.y + b.h) / cell)) - 1;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) out.emplace_back(r, c);
  }
  return out;
}

// What one run of a level came to.
struct LevelOutcome {
  int wonAt = -1;     // the level step the level's number entered the progress list, or -1
  bool died = false;  // the death counter grew during the run
  int steps = 0;      // level steps run
};

class LevelRunScenario : public SampleLevelScenario {
 protected:
  static constexpr int32_t kCharacterType = 487;

  // The level entered afresh (reloaded when it is already shown), with nothing held, no progress
  // recorded and no transition running; its steps count from its first one.
  void enterAfresh(int32_t scene) {
    releaseAll();
    for (int i = 0; i < 300 && Script::isTransitioning(); ++i) step();
    Script::setGameAttribute("Levels Completed List", Value::list());
    Script::setGameAttribute("Death Counter", Value(0));
    if (Script::getCurrentScene() != scene) {
      enter(scene);
      return;
    }
    const ActorPtr before = firstOfType(kCharacterType);
    Engine::engine->switchScene(scene);
    for (int i = 0; i < 100 && firstOfType(kCharacterType) == before; ++i) step();
    ASSERT_NE(firstOfType(kCharacterType), before) << "scene " << scene << " was not reloaded";
    restartCount();
  }

  // Runs the level under `table` until it is won or `limit` level steps have run; `each` is called
  // after every step with the level step (and may return true to stop the run early).
  template <class Each>
  LevelOutcome runLevel(int32_t scene, const std::vector<ControlEvent>& table, int limit, Each each) {
    LevelOutcome out;
    enterAfresh(scene);
    if (::testing::Test::HasFatalFailure()) return out;
    levelNumber_ = Script::getValueForScene("Scene Behavior", "_LevelNumber").asFloat();
    const double deaths = number("Death Counter");
    bool stop = false;
    out.wonAt = play(table, limit, [&] {
      if (listHolds(attribute("Levels Completed List"), levelNumber_)) return true;
      if (number("Death Counter") > deaths) out.died = true;
      stop = each(levelSteps()) || out.died;
      return stop;
    });
    if (stop) out.wonAt = -1;
    out.steps = levelSteps();
    releaseAll();
    return out;
  }
  LevelOutcome runLevel(int32_t scene, const std::vector<ControlEvent>& table, int limit = kLevelStepLimit) {
    return runLevel(scene, table, limit, [](int) { return false; });
  }
  double levelNumber() const { return levelNumber_; }

 private:
  double levelNumber_ = 0;
};

}  // namespace scripttest

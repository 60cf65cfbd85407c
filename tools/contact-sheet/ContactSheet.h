#pragma once
// The contact sheet of a game's levels: each level scene entered in turn on the headless host
// (every script class registered, silent audio), its first frame drawn by the software renderer,
// and the frames of each temple (levels 1-30, 31-60, ...) laid out on one picture, left to right
// and top to bottom in level order, the level's number under each.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/BitmapData.h"

namespace contactsheet {

// One level's first frame as the screen shows it.
struct LevelShot {
  int32_t number = 0;   // the level behaviour's "Level Number", else the number in the scene's name
  int32_t sceneID = 0;
  std::string name;
  std::shared_ptr<platform::BitmapData> frame;
};

// Levels to a temple: 30 to a temple, counted from level 1.
inline int32_t templeOf(int32_t levelNumber) { return (levelNumber - 1) / 30 + 1; }

// The number a level scene's name carries ("Level 07", "Level 092"); 0 for any other name.
int32_t numberInName(const std::string& sceneName);

// Starts the packed game in `packedGame` headless, enters every scene that carries the level
// behaviour ("Scene Behavior"), whatever its name, and keeps its first frame. A scene without a
// level number, one whose data file cannot be read (with the reason) and one that does not come
// up (a script that switches away at once) is named on `log` and left out. Throws
// std::runtime_error when the game cannot start. The engine's trace lines are silenced unless
// `engineTrace`.
std::vector<LevelShot> shootLevels(const std::filesystem::path& packedGame, std::ostream& log,
                                   bool engineTrace = false);

// Geometry of a sheet: thumbnails of the frames (box-filtered down), `columns` across.
struct Layout {
  int thumbWidth = 320;
  int thumbHeight = 180;
  int columns = 6;
  int gap = 6;
  int labelHeight = 16;  // the strip under each thumbnail that carries the level's number
};

// One picture of the shots in the order given: on a dark ground, each thumbnail in its cell with
// its number centred under it in light pixel digits.
std::shared_ptr<platform::BitmapData> sheetOf(const std::vector<const LevelShot*>& shots, const Layout& layout = {});

// The shots by temple, each temple's in level order.
std::map<int32_t, std::vector<const LevelShot*>> byTemple(const std::vector<LevelShot>& shots);

// The whole program: `vosk-contact-sheet [--trace] GAME OUT`, GAME a game description folder (packed first
// into a temporary folder) or a packed game folder; writes OUT/temple<N>.png for each temple.
// Exit status 0, 1 when a level could not be drawn or a file not written, 2 on wrong usage.
int contactSheetMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace contactsheet

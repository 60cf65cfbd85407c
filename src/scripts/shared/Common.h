#pragma once
// Ids and small helpers that scripts of every family use: the group and actor types the game's
// data gives fixed ids, the layer positions handed to spawning, and the screen's size.
#include <cstdint>

#include "virelon/behavior/Script.h"

namespace scripts {

// The group every player character belongs to.
inline constexpr int32_t kPlayers = 0;
// The menus' cursor, the cut-scenes' hero figure, and the skin number of the golden explorer.
inline constexpr int32_t kCursor = 1371;
inline constexpr int32_t kHero = 566;
inline constexpr double kGoldenSkin = 999;
// How far below the screen a falling piece goes before it leaves play.
inline constexpr double kBelowScreenMargin = 16;

// Layer positions handed to spawn: the scene's top, middle and bottom layer.
inline constexpr int32_t FRONT = 0, MIDDLE = 1, BACK = 2;

// The screen's size in stage pixels.
inline double screenW() { return virelon::behavior::Script::getScreenWidth(); }
inline double screenH() { return virelon::behavior::Script::getScreenHeight(); }

}  // namespace scripts

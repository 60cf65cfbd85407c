#pragma once
// The store platform's wrapper as game scripts reach it: achievements and leaderboard scores.
// Every call is guarded by the game itself ("Steam Enabled" and isSteamRunning, made afresh).
#include "platform/steam/SteamWrap.h"

namespace virelon::behavior {

using SteamWrap = platform::SteamWrap;

}  // namespace virelon::behavior

#pragma once
// The store platform's wrapper. Its native library is not part of this build, so the wrapper
// is always inactive: every call does nothing, answers false and traces one line beginning
// "[STEAM] ". Callers (the game's boot scene, achievements and leaderboards) go on the same
// way whatever it answers.
#include <cstdint>
#include <string_view>

namespace platform {

class SteamWrap {
 public:
  static constexpr std::string_view kTracePrefix = "[STEAM] ";

  // Would start the platform for the store's application id.
  static bool init(int32_t appId);
  static bool isSteamRunning();
  // Would mark an achievement as earned.
  static bool setAchievement(std::string_view id);
  // Would find the leaderboard by name and queue the score, truncated toward zero.
  static bool uploadScore(std::string_view leaderboard, double score);

  static bool active() { return false; }
};

}  // namespace platform

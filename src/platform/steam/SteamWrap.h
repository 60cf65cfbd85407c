#pragma once
// The store platform's wrapper. Its native library is not part of this build, so the wrapper
// is inactive unless something answers in the library's place: every call then does nothing,
// answers false and traces one line beginning "[STEAM] ". Callers (the game's boot scene,
// achievements and leaderboards) go on the same way whatever it answers.
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

// What answers in the library's place: tests install a stand-in that records the calls and gives
// chosen answers.
class SteamService {
 public:
  virtual ~SteamService() = default;
  virtual bool init(int32_t appId) = 0;
  virtual bool isSteamRunning() = 0;
  virtual bool setAchievement(std::string_view id) = 0;
  virtual bool uploadScore(std::string_view leaderboard, double score) = 0;
};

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

  // Whether a stand-in answers (the library itself is never present).
  static bool active() { return service_ != nullptr; }
  // Installs the stand-in; null puts the inactive wrapper back.
  static void useService(std::shared_ptr<SteamService> service) { service_ = std::move(service); }

 private:
  static inline std::shared_ptr<SteamService> service_;
};

}  // namespace platform

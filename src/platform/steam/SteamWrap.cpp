/*
 * Each call goes to the installed service when there is one, and its answer is returned unchanged.
 * Otherwise the call is written out as text, with its arguments, and handed to one helper that
 * traces it and answers false.
 */
#include "platform/steam/SteamWrap.h"

#include <string>

#include "core/Numbers.h"
#include "core/Trace.h"

namespace platform {
namespace {

// Names come from game data: anything unprintable is shown as '?', so one call stays one line.
std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text.substr(0, 200)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  return out;
}

bool inactive(const std::string& call) {
  core::trace(std::string(SteamWrap::kTracePrefix) + call + ": the Steam library is not available; nothing done");
  return false;
}

}  // namespace

bool SteamWrap::init(int32_t appId) {
  if (service_) return service_->init(appId);
  return inactive("init(" + core::formatInt(appId) + ")");
}

bool SteamWrap::isSteamRunning() {
  if (service_) return service_->isSteamRunning();
  return inactive("isSteamRunning");
}

bool SteamWrap::setAchievement(std::string_view id) {
  if (service_) return service_->setAchievement(id);
  return inactive("setAchievement(" + printable(id) + ")");
}

bool SteamWrap::uploadScore(std::string_view leaderboard, double score) {
  if (service_) return service_->uploadScore(leaderboard, score);
  // Only the traced text uses the whole number; a service gets the score as it was passed.
  return inactive("uploadScore(" + printable(leaderboard) + ", " + core::formatInt(core::toInt32(score)) + ")");
}

}  // namespace platform

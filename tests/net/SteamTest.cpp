// The inactive store-platform wrapper: every call answers false with exactly one "[STEAM] " line.
#include <gtest/gtest.h>

#include <functional>

#include "core/Trace.h"
#include "platform/steam/SteamWrap.h"

using platform::SteamWrap;

TEST(SteamWrap, EveryCallAnswersFalseAndTracesOneLine) {
  // Each row pairs a call with the text its trace must show. The score 83.99 appears as 83, cut
  // and not rounded, and the newline in an id as '?', which keeps the trace on one line.
  const std::pair<std::function<bool()>, std::string> calls[] = {
      {[] { return SteamWrap::init(1234560); }, "init(1234560)"},
      {[] { return SteamWrap::isSteamRunning(); }, "isSteamRunning"},
      {[] { return SteamWrap::setAchievement("TimeTrial5Voskon"); }, "setAchievement(TimeTrial5Voskon)"},
      {[] { return SteamWrap::uploadScore("Temple Leaderboard", 83.99); }, "uploadScore(Temple Leaderboard, 83)"},
      {[] { return SteamWrap::setAchievement("bad\nid"); }, "setAchievement(bad?id)"},
  };
  for (const auto& [call, text] : calls) {
    // A fresh capture for each call, so that the count of one covers that call alone.
    core::TraceCapture trace;
    EXPECT_FALSE(call()) << text;
    ASSERT_EQ(trace.lines().size(), 1u) << text;
    const std::string& line = trace.lines()[0];
    EXPECT_NE(line.find(": [STEAM] " + text + ":"), std::string::npos) << line;
  }
  EXPECT_FALSE(SteamWrap::active());
}

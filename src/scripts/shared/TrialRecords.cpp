/*
 * Picks a trial's record from a fixed table and lays out a run's result as two placed texts.
 * Drawing adds the caller's corner to the places the layout gives, so both share one set of
 * positions.
 */
#include "scripts/shared/TrialRecords.h"

#include "core/Numbers.h"
#include "scripts/shared/RunTimeText.h"
#include "virelon/graphics/G.h"

namespace scripts {

const TrialRecord* trialRecord(double trial) {
  static constexpr std::array<TrialRecord, 6> kRecords{{
      {"Best Times Temple 01 Incan", "Least Deaths 01 Incan", "Temple Leaderboard"},
      {"Best Times Temple 02 Pyramid", "Least Deaths 02 Pyramid", "Pyramid Leaderboard"},
      {"Best Times Temple 03 Atlantis", "Least Deaths 03 Atlantis", "Atlantis Leaderboard"},
      {"Best Times Temple 04 Volcano", "Least Deaths 04 Volcano", "Volcano Leaderboard"},
      {"Best Times Temple 06 Crystal", "Least Deaths 06 Crystal", "Crystal Leaderboard"},
      {"Best Times Temple 05 World", "Least Deaths 05 World", "Full Game Leaderboard"},
  }};
  // Trials count from 1 and rows from 0: trial 5 gives row 4, the Crystal names. The comparison is
  // exact, so 2.5 or NaN matches no row.
  for (size_t i = 0; i < kRecords.size(); ++i) {
    if (trial == double(i + 1)) return &kRecords[i];
  }
  return nullptr;
}

std::array<PlacedText, 2> runResultTexts(double seconds, double deaths) {
  // The larger limit is tested first, or 6500 s would stop at 114. A run of 754 s gets 114, and 12
  // deaths get 162.
  const double timeX = seconds > 6000 ? 106 : seconds > 600 ? 114 : 122;
  const double deathsX = deaths > 99 ? 154 : deaths > 9 ? 162 : 170;
  return {{{formatRunTime(seconds, ":", ":"), timeX, 6}, {core::formatNumber(deaths), deathsX, 25}}};
}

void drawRunResult(virelon::graphics::G& g, double x, double y, double seconds, double deaths) {
  for (const PlacedText& t : runResultTexts(seconds, deaths)) g.drawString(t.text, x + t.x, y + t.y);
}

}  // namespace scripts

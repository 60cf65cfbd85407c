#pragma once
// What the time-trial screens and the end of a run share: where each trial keeps its record in
// the game attributes and which leaderboard hears of it, and how a run's time and death count are
// laid out beside a badge or a result panel.
#include <array>
#include <memory>
#include <string>

namespace virelon::graphics {
class G;
}

namespace scripts {

// One trial's record: the attributes of its best time (seconds; 0 means none yet) and of that
// run's death count, and its leaderboard. The fifth temple keeps its record under the names
// numbered 06 and the whole game under those numbered 05.
struct TrialRecord {
  const char* bestTime;
  const char* leastDeaths;
  const char* leaderboard;
};

// The record of trial 1 to 6 (5 the fifth temple, 6 the whole game); null for any other number,
// fractions included.
const TrialRecord* trialRecord(double trial);

// A text and where it goes, from the top-left corner of what it stands beside.
struct PlacedText {
  std::string text;
  double x, y;
};

// A run's time (as the run timer shows it, "1:23:45") and its death count, each moved 8 pixels
// further left for every digit it grows by: the time at x 122, 114 beyond 600 s, 106 beyond
// 6000 s, y 6; the deaths at x 170, 162 beyond 9, 154 beyond 99, y 25.
std::array<PlacedText, 2> runResultTexts(double seconds, double deaths);

// Draws those two texts at (x, y) plus their places.
void drawRunResult(virelon::graphics::G& g, double x, double y, double seconds, double deaths);

}  // namespace scripts

#pragma once
// The last line of every benchmark: its figures against their goals and what came of it, and the
// exit code that goes with it, so that a script (or a person) need not read the tables:
//   verdict: within: ratio to the records floor 2.80 <= 4
//   verdict: ABOVE: CPU ratio, tiles, 1000 sprites 1.31 > 1.10; wall ratio, ... 1.02 <= 1.10
//   verdict: NOT JUDGED: 4 of 5 pairs below 65 fps; ...
//   verdict: no goal (figures only)
// 0 when every figure is within its goal (or the bench has none), 1 when one is over it or a
// figure could not be measured or judged.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

struct Figure {
  std::string name;
  double value = std::nan("");  // NaN: not measured
  double goal = 0;              // the figure is held at or below it
  bool within() const { return value <= goal; }
};

inline int verdict(const std::vector<Figure>& figures, const std::string& notJudged = {}) {
  bool above = false, unmeasured = false;
  std::string list;
  for (const Figure& f : figures) {
    char text[64];
    if (std::isnan(f.value)) {
      std::snprintf(text, sizeof text, " not measured (goal %.2f)", f.goal);
      unmeasured = true;
    } else {
      std::snprintf(text, sizeof text, " %.2f %s %.2f", f.value, f.within() ? "<=" : ">", f.goal);
      above = above || !f.within();
    }
    list += (list.empty() ? "" : "; ") + f.name + text;
  }
  const char* word = above ? "ABOVE" : !notJudged.empty() || unmeasured ? "NOT JUDGED" : "within";
  std::string line = "verdict: " + std::string(word) + ": ";
  if (!notJudged.empty()) line += notJudged + (list.empty() ? "" : "; ");
  line += list;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return above || unmeasured || !notJudged.empty() ? 1 : 0;
}

// A bench whose figures have no goal says so, and exits 0.
inline int noGoal(const char* why) {
  std::printf("verdict: no goal (%s)\n", why);
  std::fflush(stdout);
  return 0;
}

// A count from the command line: the whole argument a number in [least, most], else a clear
// line on stderr and false.
inline bool countArgument(const char* text, long least, long most, const char* what, long& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < least || v > most) {
    std::fprintf(stderr, "%s: '%s' is not a whole number from %ld to %ld\n", what, text, least, most);
    return false;
  }
  out = v;
  return true;
}

}  // namespace bench

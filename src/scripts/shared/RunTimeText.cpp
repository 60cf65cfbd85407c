#include "scripts/shared/RunTimeText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace scripts {

std::string formatRunTime(double t, std::string_view m, std::string_view d) {
  // 2^53: every whole number of seconds up to here is exact in a double.
  constexpr double kLargest = 9007199254740992.0;
  if (!(t >= 0)) t = 0;
  if (t > kLargest) t = kLargest;
  const double whole = std::floor(t);
  const auto w = static_cast<int64_t>(whole);
  // The fraction taken once, so that tenths and hundredths cannot disagree.
  const int64_t hundredths = std::clamp<int64_t>(static_cast<int64_t>(std::floor((t - whole) * 100)), 0, 99);
  const int64_t seconds = w % 60;
  std::string out = std::to_string(w / 60);
  out += m;
  out += static_cast<char>('0' + seconds / 10);
  out += static_cast<char>('0' + seconds % 10);
  out += d;
  out += static_cast<char>('0' + hundredths / 10);
  out += static_cast<char>('0' + hundredths % 10);
  return out;
}

}  // namespace scripts

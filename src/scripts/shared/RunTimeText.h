#pragma once
// The one text form of run times: minutes without leading zeros, a separator, two second digits,
// a separator, two hundredths digits. The run timer draws its count with it and the time-trial
// screens show stored best times with it (the timer's custom block FormatTimer).
#include <string>
#include <string_view>

namespace scripts {

// The hundredths are cut, not rounded: 65.437 s with ":" and ":" gives "1:05:43". Every digit comes
// from the whole hundredths of the time, so the text always has the shape above: a time that is
// not a number or is below 0 shows as 0, one beyond what a double holds exactly in whole seconds
// shows as that limit.
std::string formatRunTime(double seconds, std::string_view minuteSecondSeparator,
                          std::string_view secondDecimalsSeparator);

}  // namespace scripts

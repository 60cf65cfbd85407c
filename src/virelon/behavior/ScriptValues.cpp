// The lenient conversions the script frame applies to attribute writes and handler arguments.
#include <cmath>

#include "core/Numbers.h"
#include "virelon/behavior/ScriptClass.h"

namespace virelon::behavior::convert {

using core::Value;

// Tries ever shorter prefixes until one parses. Text without a number gives 0 here, where
// Script::asNumber gives not-a-number.
double leadingNumber(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && (text[n] == ' ' || text[n] == '\t' || text[n] == '\n' || text[n] == '\r')) ++n;
  // The longest prefix that reads as a number.
  for (size_t end = text.size(); end > n; --end) {
    const std::string_view part = text.substr(n, end - n);
    const char last = part.back();
    // A prefix has to end in a digit or a point to be worth parsing, so "12px" skips two ends and
    // parses "12" at once.
    if (!(last >= '0' && last <= '9') && last != '.') continue;
    if (auto d = core::parseDouble(part)) return *d;
  }
  return 0;
}

int32_t toInt(const Value& v) {
  if (const int32_t* i = v.getIfInt()) return *i;
  if (const double* d = v.getIfFloat()) return core::toInt32(*d);
  if (const bool* b = v.getIfBool()) return *b ? 1 : 0;
  if (const std::string* s = v.getIfString()) {
    // The leading (signed) decimal digits only.
    size_t n = 0;
    while (n < s->size() && ((*s)[n] == ' ' || (*s)[n] == '\t')) ++n;
    size_t end = n;
    if (end < s->size() && ((*s)[end] == '-' || (*s)[end] == '+')) ++end;
    const size_t digits = end;
    while (end < s->size() && (*s)[end] >= '0' && (*s)[end] <= '9') ++end;
    // Without digits there is nothing to parse: "", "-" and "px" all give 0.
    if (end == digits) return 0;
    // The digits go through a double, so a run too long for int32 still parses before toInt32
    // narrows it. The scan stopped at the point, so "-3.9" gives -3.
    if (auto d = core::parseDouble(std::string_view(*s).substr(n, end - n))) return core::toInt32(*d);
  }
  return 0;
}

double toFloat(const Value& v) {
  if (v.isNumber()) return v.asFloat();
  if (const bool* b = v.getIfBool()) return *b ? 1 : 0;
  if (const std::string* s = v.getIfString()) return leadingNumber(*s);
  // Null and any value that is not a number, boolean or string count as 0.
  return 0;
}

std::string toText(const Value& v) {
  if (const std::string* s = v.getIfString()) return *s;
  if (v.isNull()) return std::string();
  return v.toString();
}

}  // namespace virelon::behavior::convert

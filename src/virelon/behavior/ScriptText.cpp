// The scripting interface's value conversions and comparisons, random numbers, text utilities,
// base64 and the tweens of a script's numeric attributes.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Random.h"
#include "core/ScriptError.h"
#include "core/Trace.h"
#include "virelon/behavior/Script.h"
#include "virelon/utils/motion/Easing.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::behavior {

using core::Value;

namespace {

// The longest leading part of the text that strtod reads; not-a-number when none.
double readLeadingNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double d = std::strtod(begin, &end);
  // strtod leaves end at begin when it reads nothing, so "abc" and "" give not-a-number, while
  // "12px" gives 12.
  return end == begin ? std::numeric_limits<double>::quiet_NaN() : d;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts kAlphabet: 'a' gives 26 and '0' gives 52. Every character outside it, '=' included,
// gives -1, which fromBase64 skips, so the two tables have to change together.
int base64Index(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Negative, zero or positive as a sorts before, with or after b (null first).
int compareTexts(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // Two nulls tie at 0, so neither strCompareBefore nor strCompareAfter holds for them.
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  // std::string compares through char_traits<char>, which orders as unsigned char.
  return a->compare(*b);
}

}  // namespace

bool Script::asBoolean(const Value& value) {
  if (const bool* b = value.getIfBool()) return *b;
  // The match is exact: "True" and "1" are false.
  if (const std::string* s = value.getIfString()) return *s == "true";
  return !value.isNull() && value.toString() == "true";
}

// Null counts as 0, but text with no leading number gives not-a-number, so a caller that casts the
// result to an integer has to deal with that first, as tweenNumber does.
double Script::asNumber(const Value& value) {
  if (value.isNull()) return 0;
  if (value.isNumber()) return value.asFloat();
  if (const bool* b = value.getIfBool()) return *b ? 1 : 0;
  if (const std::string* s = value.getIfString()) return readLeadingNumber(*s);
  return readLeadingNumber(value.toString());
}

bool Script::isPrimitive(const Value& value) { return value.isBool() || value.isNumber(); }

// False and 0 count as values; only null and the empty string do not.
bool Script::hasValue(const Value& value) {
  if (value.isBool() || value.isNumber()) return true;
  if (const std::string* s = value.getIfString()) return !s->empty();
  return !value.isNull();
}

Value Script::getDefaultValue(const Value& value) {
  if (value.isBool()) return Value(false);
  if (value.isNumber()) return Value(0);
  if (value.isString()) return Value(std::string());
  return Value();
}

bool Script::sameAs(const Value& a, const Value& b) {
  // Booleans equal only booleans here (the runtime's comparison does not take true for 1).
  if (a.isBool() != b.isBool()) return false;
  return a == b;
}

bool Script::sameAsAny(const Value& value, const Value& first, const Value& second) {
  return sameAs(value, first) || sameAs(value, second);
}

double Script::randomFloat() { return core::randomFloat(); }

double Script::randomFloatBetween(double low, double high) {
  const double lo = std::min(low, high), hi = std::max(low, high);
  return lo + core::randomFloat() * (hi - lo);
}

int32_t Script::randomInt(int32_t low, int32_t high) {
  // Held in 64 bits because the count hi - lo + 1 can reach 4294967296 for the full int32 range.
  // The bounds may come in either order.
  const int64_t lo = std::min(low, high), hi = std::max(low, high);
  // For 1 to 6 and a draw of 0.5 this is 1 + floor(0.5 * 6) = 4, so both ends can come up.
  const int64_t n = lo + int64_t(std::floor(core::randomFloat() * double(hi - lo + 1)));
  return int32_t(std::min(n, hi));  // guards the rounding of r just below 1 over a wide range
}

bool Script::strCompareBefore(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return compareTexts(a, b) < 0;
}
bool Script::strCompareAfter(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return compareTexts(a, b) > 0;
}
bool Script::strCompare(const std::optional<std::string>& a, const std::optional<std::string>& b,
                        int32_t direction) {
  // A direction of 0 takes the "after" branch, and equal texts give false whichever way is asked.
  return direction < 0 ? strCompareBefore(a, b) : strCompareAfter(a, b);
}

std::string Script::charFromCharCode(double code) {
  const double c = std::trunc(code);
  // Written as negated ranges so that not-a-number fails them too and returns empty; the cast
  // below then only sees 32 to 126 or 160 to 255.
  if (!(c >= 32 && c <= 126) && !(c >= 160 && c <= 255)) return std::string();
  const auto n = unsigned(c);
  if (n < 128) return std::string(1, char(n));
  // Codes 160..255 are the Latin-1 characters of the same code, in UTF-8.
  return std::string{char(0xC0 | (n >> 6)), char(0x80 | (n & 0x3F))};
}

// Decodes UTF-8 by hand and keeps codes below 128 as they are. Each other code becomes "~x" and at
// least four uppercase hex digits: "é" turns into "~x00E9", and a code above FFFF takes five or
// more digits, as in "~x1F600".
std::string Script::convertToPseudoUnicode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto first = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    // A byte that starts no longer sequence stands for its own value, so a lone 0x80 comes out as
    // "~x0080".
    uint32_t code = first;
    if (first >= 0xC0 && first <= 0xDF) {
      length = 2;
      code = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
      length = 3;
      code = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF7) {
      length = 4;
      code = first & 0x07;
    }
    // A sequence cut short by the end of the text takes the bytes there are.
    for (size_t k = 1; k < length && i + k < text.size(); ++k) {
      // Each following byte adds its low six bits: for C3 A9 the code goes from 3 to 3 * 64 + 0x29
      // = 0xE9.
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    // This may step past the end after a cut sequence, which simply ends the loop.
    i += length;
    if (code < 128) {
      out.push_back(char(code));
      continue;
    }
    std::string hex;
    // Takes the lowest digit first and puts each one in front, so the text reads from the highest;
    // leading zeros are missing until the padding below.
    for (uint32_t c = code; c != 0; c >>= 4) hex.insert(hex.begin(), kHex[c & 0xF]);
    while (hex.size() < 4) hex.insert(hex.begin(), '0');
    out += "~x" + hex;
  }
  return out;
}

std::string Script::toBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Whole groups of three only. Comparing i + 2 with the size, instead of subtracting from it,
  // keeps texts shorter than two bytes from wrapping around.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    // Four six-bit groups, highest first: "Man" gives 19, 22, 5 and 46, which is "TWFu".
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(n >> shift) & 63]);
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    if (rest == 2) out.push_back(kAlphabet[(n >> 6) & 63]);
  }
  // One byte left over made two characters and needs "==", two made three and need "=". "M"
  // becomes "TQ==". After the first append the length is a multiple of four, so the second test
  // cannot also match.
  if (out.size() % 4 == 2) out += "==";
  if (out.size() % 4 == 3) out += "=";
  return out;
}

std::string Script::fromBase64(std::string_view text) {
  if (text.size() >= 2 && text[text.size() - 2] == '=') {
    text.remove_suffix(2);
  } else if (!text.empty() && text.back() == '=') {
    text.remove_suffix(1);
  }
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const int v = base64Index(c);
    if (v < 0) continue;
    // Old bits stay above the low count bits and drop off the top; the mask below picks just the
    // new byte. For "TQ" the bits are 19 * 64 + 16 = 1232 with count 12, and 1232 >> 4 = 77, which
    // is 'M'. The four bits left at the end are dropped.
    bits = (bits << 6) | uint32_t(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(char((bits >> count) & 0xFF));
    }
  }
  return out;
}

void Script::tweenNumber(const std::string& name, double target, const Value& seconds, const Value& easing) {
  const double duration = seconds.isNull() ? 1.0 : asNumber(seconds);
  if (!attributeTweens) attributeTweens = core::makeMap();
  std::shared_ptr<utils::motion::TweenFloat> tween;
  // One tween is kept per attribute name and reused, so a new call redirects the running tween and
  // its update callback is attached only once.
  if (const Value* held = attributeTweens->find(name)) tween = held->objectAs<utils::motion::TweenFloat>();
  if (!tween) {
    tween = std::make_shared<utils::motion::TweenFloat>();
    // The script's map holds the tween and the tween holds this callback, so strong pointers here
    // would form a cycle that keeps both alive.
    const std::weak_ptr<core::Object> weakSelf = weak_from_this();
    const std::weak_ptr<utils::motion::TweenFloat> weakTween = tween;
    tween->doOnUpdate([weakSelf, weakTween, name] {
      auto self = std::static_pointer_cast<Script>(weakSelf.lock());
      auto t = weakTween.lock();
      if (!self || !t) return;
      try {
        self->setMember(name, Value(t->value));
      } catch (const core::ScriptError& e) {
        core::trace(e.text());
      }
    });
    attributeTweens->set(name, Value(tween));
  }
  const Value current = getMember(name);
  const double start = current.isNull() ? 0 : asNumber(current);
  // Null seconds mean 1000 ms and 0.25 gives 250. The clamp below has to come before the cast,
  // because converting a double outside the int32 range is undefined.
  const double ms = std::trunc(duration * 1000);
  const int32_t clamped = ms >= 2147483647.0 ? 2147483647 : (ms > 0 ? int32_t(ms) : 0);  // NaN too
  tween->tween(start, target, easing.objectAs<utils::motion::EasingFunction>(), clamped);
}

void Script::abortTweenNumber(const std::string& name) {
  if (!attributeTweens) return;
  if (const Value* held = attributeTweens->find(name)) {
    // The cancelled tween stays in the map, ready for the next tweenNumber on the same name.
    if (auto tween = held->objectAs<utils::motion::TweenObject>()) utils::motion::TweenManager::cancel(*tween);
  }
}

}  // namespace virelon::behavior

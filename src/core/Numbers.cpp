/*
 * Converts between doubles, 32-bit integers and text, keeping no state between calls. Formatting
 * takes its digits from std::to_chars; formatNumber then places the point or exponent itself and
 * has formatInt write the exponent's digits. Both parsers handle the leading sign that
 * std::from_chars would refuse and accept a result only when the whole text was consumed.
 */
#include "core/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <limits>
#include <system_error>

namespace core {

int32_t toInt32(double x) noexcept {
  if (!std::isfinite(x)) return 0;
  const double t = std::trunc(x);
  // Tested after truncation, so -2147483648.9 still takes the direct cast; outside this range that
  // cast would be undefined.
  if (t >= -2147483648.0 && t < 2147483648.0) return static_cast<int32_t>(t);
  // fmod is exact for doubles, so this is the true remainder of the (integral) truncation.
  double m = std::fmod(t, 4294967296.0);
  // fmod keeps the sign of t, so a negative remainder is moved up by 2^32: -2147483649 becomes
  // 2147483647.
  if (m < 0) m += 4294967296.0;
  // m is an integer in [0, 2^32); the unsigned-to-signed conversion wraps (defined since C++20).
  return static_cast<int32_t>(static_cast<uint32_t>(m));
}

std::string formatNumber(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  if (x == 0) return "0";

  // Shortest round-trip digits in scientific form: "d[.ddd]e[+-]XX".
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));

  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos))
    if (c != '.') digits.push_back(c);
  std::string_view expText = sci.substr(ePos + 1);
  const bool negativeExp = expText.front() == '-';
  expText.remove_prefix(1);  // to_chars always writes the exponent's sign
  int exp10 = 0;
  std::from_chars(expText.data(), expText.data() + expText.size(), exp10);
  if (negativeExp) exp10 = -exp10;

  // The value is 0.d1d2...dk * 10^n.
  const int k = static_cast<int>(digits.size());
  // n is the place of the decimal point counted from the first digit: 123.45 arrives as
  // 1.2345e+02, giving k = 5 and n = 3, so the point goes after "123".
  const int n = exp10 + 1;
  // A whole number: the digits are padded with zeros up to the point, so 1200 (digits "12", n = 4)
  // gets two.
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, static_cast<size_t>(n));
    out.push_back('.');
    out.append(digits, static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    // The zeros between point and digits number -n: 0.00015 has digits "15" and n = -3, giving
    // "0.000" and then "15".
    out += "0.";
    out.append(static_cast<size_t>(-n), '0');
    out += digits;
  } else {
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out.push_back(n - 1 < 0 ? '-' : '+');
    out += formatInt(std::abs(n - 1));
  }
  return out;
}

std::string formatInt(int32_t x) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, res.ptr);
}

std::optional<int32_t> parseInt(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // The prefix must come off here because from_chars does not know it and would stop at the 'x'.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // An unsigned parse rejects any further sign; an empty rest is rejected too.
  uint64_t magnitude = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  if (negative) {
    // The negative side reaches one further than the positive, and the negation is done in 64 bits
    // because 2147483648 does not fit an int32_t.
    if (magnitude > 2147483648ull) return std::nullopt;
    return static_cast<int32_t>(-static_cast<int64_t>(magnitude));
  }
  if (magnitude > 2147483647ull) return std::nullopt;
  return static_cast<int32_t>(magnitude);
}

std::optional<double> parseDouble(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // from_chars takes a minus by itself, so without this test "+-1" would read as -1.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  double value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace core

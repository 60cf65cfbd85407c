#pragma once

// Locale-free number conversions shared by the whole system.
//
// Every "truncate toward zero to a 32-bit integer" goes through toInt32, which is defined for every
// double (a plain cast is undefined behaviour for NaN and out-of-range values). Formatting and parsing
// never consult the C locale, so a save file or a trace line reads the same on every machine.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Truncates toward zero, then keeps the low 32 bits of the result as a two's-complement integer
// (wraps modulo 2^32, for any magnitude). NaN and both infinities give 0.
//   toInt32(-1.9) == -1, toInt32(2147483648.0) == -2147483648, toInt32(4294967301.0) == 5
int32_t toInt32(double x) noexcept;

// Shortest text that reads back to the same double, laid out like this:
//   - decimal notation when 1e-7 <= |x| < 1e21 ("100000", "0.1", "1.5", "0.000001");
//   - otherwise one digit, optional fraction, 'e', sign, exponent ("1e+21", "1.5e-7", "5e-324");
//   - "NaN", "Infinity", "-Infinity";
//   - negative zero prints as "0" (a sign on zero is never shown to players or written to saves).
std::string formatNumber(double x);

// Decimal text of an integer ("-2147483648").
std::string formatInt(int32_t x);

// Whole-text integer parse: optional '+' or '-', then decimal digits or "0x"/"0X" and hex digits.
// Nothing else is allowed (no blanks, no second sign, no fraction). A value outside the int32 range,
// hex included ("0xFFFFFFFF"), gives nullopt.
std::optional<int32_t> parseInt(std::string_view text);

// Whole-text floating-point parse. Accepts what std::from_chars (general format) accepts
// ("1", "-2.5", ".5", "5.", "1e10", "inf", "Infinity", "NaN", any letter case) and also a leading '+'.
// Text whose magnitude does not fit a double ("1e400", "1e-400") gives nullopt; subnormals are fine.
std::optional<double> parseDouble(std::string_view text);

}  // namespace core

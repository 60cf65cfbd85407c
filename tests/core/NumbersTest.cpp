/*
 * Compares the number conversions in core with fixed tables of inputs and results, then formats
 * pseudo-random doubles and parses them back to the same bits. Formatting and parsing are tied
 * together by that round trip, while wrapping to 32 bits is tested by itself. A parse failure is
 * an empty optional, so the tables can hold accepted and refused texts side by side.
 */
#include "core/Numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The fraction is dropped toward zero first, then the whole number is reduced modulo 2^32 into the
// signed range. For 1e10 that is 10000000000 - 2 * 4294967296 = 1410065408. NaN and the infinities
// give 0.
TEST(Numbers, ToInt32TruncatesAndWraps) {
  struct Case {
    double in;
    int32_t out;
  };
  const Case cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {1.9, 1},
      {-1.9, -1},
      {-0.5, 0},
      {2147483647.0, 2147483647},
      {2147483647.9, 2147483647},
      {2147483648.0, -2147483647 - 1},  // 2^31 wraps to the minimum
      {-2147483648.0, -2147483647 - 1},
      {-2147483648.9, -2147483647 - 1},  // truncates to -2^31 first: still in range
      {-2147483649.0, 2147483647},       // -2^31 - 1 wraps to the maximum
      {4294967296.0, 0},
      {4294967301.0, 5},  // 2^32 + 5
      {4294967301.7, 5},
      {-4294967301.0, -5},
      {1e10, 1410065408},
      {-1e10, -1410065408},
      {9007199254740994.0, 2},  // 2^53 + 2
      {1e300, 0},               // a multiple of 2^32
      {-1e300, 0},
      {std::numeric_limits<double>::max(), 0},
      {std::numeric_limits<double>::denorm_min(), 0},
      {kNaN, 0},
      {kInf, 0},
      {-kInf, 0},
  };
  // The message prints the input with six significant digits, so 4294967296 and 4294967301 both
  // show as 4.29497e+09; tell them apart by the expected value.
  for (const Case& c : cases) EXPECT_EQ(core::toInt32(c.in), c.out) << "toInt32(" << c.in << ")";
}

TEST(Numbers, FormatNumberLayout) {
  struct Case {
    double in;
    const char* out;
  };
  // Plain digits are used from 1e-6 up to below 1e21 and an exponent outside that range, with a
  // plus sign when it is positive. Negative zero loses its sign. The sum 0.1 + 0.2 needs 17 digits
  // to differ from 0.3.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-1.0, "-1"},
      {100000.0, "100000"},
      {2147483648.0, "2147483648"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {-1.5e22, "-1.5e+22"},
      {0.1, "0.1"},
      {-1.5, "-1.5"},
      {123.456, "123.456"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-6, "0.000001"},
      {-1.25e-6, "-0.00000125"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {kNaN, "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(core::formatNumber(c.in), c.out);
}

TEST(Numbers, FormatNumberReadsBackExactly) {
  // The fixed seed lets a failing draw be repeated.
  std::mt19937_64 random(12345);
  std::uniform_int_distribution<uint64_t> bits;
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns cover every exponent; half of the draws are small integers and fractions.
    double x = i % 2 ? std::bit_cast<double>(bits(random))
                     : static_cast<double>(static_cast<int64_t>(bits(random) % 2000001) - 1000000) /
                           static_cast<double>(1 + i % 7);
    // These two cannot come back bit for bit: the text NaN carries no payload, and -0.0 is written
    // as "0".
    if (std::isnan(x) || x == 0) continue;
    const std::string text = core::formatNumber(x);
    const std::optional<double> back = core::parseDouble(text);
    // Must stop the test here, as the next line dereferences the result.
    ASSERT_TRUE(back.has_value()) << text;
    ASSERT_EQ(std::bit_cast<uint64_t>(*back), std::bit_cast<uint64_t>(x)) << text;
  }
  for (double x : {kInf, -kInf}) EXPECT_EQ(core::parseDouble(core::formatNumber(x)), x);
  // NaN is unequal to itself, so it is tested with isnan rather than in the loop above.
  EXPECT_TRUE(std::isnan(*core::parseDouble(core::formatNumber(kNaN))));
}

TEST(Numbers, FormatInt) {
  EXPECT_EQ(core::formatInt(0), "0");
  EXPECT_EQ(core::formatInt(-42), "-42");
  // The minimum has no positive counterpart in int32_t, so code that negates first would overflow
  // here.
  EXPECT_EQ(core::formatInt(std::numeric_limits<int32_t>::min()), "-2147483648");
  EXPECT_EQ(core::formatInt(std::numeric_limits<int32_t>::max()), "2147483647");
}

TEST(Numbers, ParseInt) {
  struct Case {
    const char* in;
    std::optional<int32_t> out;
  };
  // The whole text must be a number: an optional sign, then decimal digits or 0x with hex digits.
  // A leading zero does not mean octal. Out-of-range values are refused rather than wrapped, so
  // 4294967301 gives nothing although toInt32 turns it into 5. The sign counts toward the range,
  // which is why -0x80000000 passes and 0x80000000 does not.
  const Case cases[] = {
      {"0", 0},
      {"007", 7},
      {"42", 42},
      {"-42", -42},
      {"+42", 42},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967301", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"0x1F", 31},
      {"0XfF", 255},
      {"-0x10", -16},
      {"0x7FFFFFFF", 2147483647},
      {"-0x80000000", -2147483647 - 1},
      {"0x80000000", std::nullopt},
      {"0xFFFFFFFF", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"0x", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"0x-1", std::nullopt},
      {"0x+1", std::nullopt},
      {"12a", std::nullopt},
      {"0x1G", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(core::parseInt(c.in), c.out) << '"' << c.in << '"';
}

TEST(Numbers, ParseDouble) {
  struct Case {
    const char* in;
    std::optional<double> out;
  };
  // Infinity is accepted by name, but a finite number too large for a double, 1e400, is refused
  // instead of becoming infinite.
  const Case cases[] = {
      {"1", 1.0},
      {"-2.5", -2.5},
      {"+2.5", 2.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e10", 1e10},
      {"1E-3", 1e-3},
      {"-0", -0.0},
      {"5e-324", 5e-324},
      {"Infinity", kInf},
      {"-Infinity", -kInf},
      {"+Infinity", kInf},
      {"inf", kInf},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"++1", std::nullopt},
      {"1e", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1,5", std::nullopt},
      {"0x10", std::nullopt},
      {"1e400", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(core::parseDouble(c.in), c.out) << '"' << c.in << '"';
  // The table's comparison holds -0.0 equal to 0.0, so the sign needs a check of its own.
  EXPECT_TRUE(std::signbit(*core::parseDouble("-0")));
  for (const char* nan : {"NaN", "nan", "+NaN"}) {
    const std::optional<double> v = core::parseDouble(nan);
    ASSERT_TRUE(v.has_value()) << nan;
    EXPECT_TRUE(std::isnan(*v)) << nan;
  }
}

TEST(Numbers, ParseDoesNotReadPastTheView) {
  // A view into a longer buffer: the digits after it must not be taken.
  const char buffer[] = "12345";
  // The lengths 2 and 3 cut the digits to 12 and 123; a parser that looked for a terminating NUL
  // would return 12345.
  EXPECT_EQ(core::parseInt(std::string_view(buffer, 2)), 12);
  EXPECT_EQ(core::parseDouble(std::string_view(buffer, 3)), 123.0);
}

}  // namespace

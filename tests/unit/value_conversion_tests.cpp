/*
 * Tests store_value, which converts the text of one value into a 32-bit or 16-bit INTEGER, a REAL,
 * a double or a fixed-width text item. It returns false with a failure code and message when it
 * cannot. Each item wraps a variable through ReadItem, and the failing cases check that the
 * variable keeps its earlier value (99, 1 or 5). The convert helper reduces a call to its code, or
 * "" when the value was stored, so the case tables compare codes directly.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <random>
#include <cstdlib>

#include "engine/fixed_text.hpp"
#include "record_io/statement_items.hpp"
#include "record_io/value_conversion.hpp"

namespace kest {
namespace {

// The code of a failed conversion, or "" when the value was stored.
std::string convert(std::string_view text, const ReadItem& item, bool quoted = false) {
  ValueFailure failure;
  if (store_value(ValueText{text, quoted, false}, item, failure)) return "";
  return failure.code;
}

struct IntegerCase {
  std::string_view text;
  std::int64_t value;  // expected when code is empty
  std::string_view code;
};

// An integer takes a sign and leading zeros but no point, exponent or trailing character (F6101).
// Any value beyond the 32-bit range gives F6100, however long its digits. Base notation takes
// bases 2 to 36 with letters in either case, and a bare '#' means base 16. The sign goes before
// the whole text, so "16#-1" fails. A second '#' gives F6302, and a base below 2 or above 36 gives
// F6303. 16#80000000 overflows while -16#80000000 fits, so the range is checked with the sign
// applied.
TEST(ValueConversion, Integer) {
  const IntegerCase cases[] = {
      {"12", 12, ""},
      {"-3", -3, ""},
      {"+7", 7, ""},
      {"007", 7, ""},
      {"2147483647", 2147483647, ""},
      {"-2147483648", INT32_MIN, ""},
      {"2147483648", 0, "F6100"},
      {"-2147483649", 0, "F6100"},
      {"99999999999999999999999", 0, "F6100"},
      {"12.0", 0, "F6101"},
      {"1e3", 0, "F6101"},
      {"12a", 0, "F6101"},
      {"+", 0, "F6101"},
      {"1-2", 0, "F6101"},
      // base notation
      {"16#FF", 255, ""},
      {"#ff", 255, ""},
      {"-#Ff", -255, ""},
      {"2#1011", 11, ""},
      {"36#zZ", 35 * 36 + 35, ""},
      {"16#7FFFFFFF", 2147483647, ""},
      {"-16#80000000", INT32_MIN, ""},
      {"16#80000000", 0, "F6100"},
      {"16#FFFFFFFF", 0, "F6100"},
      {"2#102", 0, "F6101"},
      {"8#8", 0, "F6101"},
      {"16#", 0, "F6101"},
      {"16#-1", 0, "F6101"},
      {"1.5#3", 0, "F6101"},
      {"2#1#0", 0, "F6302"},
      {"##1", 0, "F6302"},
      {"1#0", 0, "F6303"},
      {"0#0", 0, "F6303"},
      {"37#1", 0, "F6303"},
      {"99999999999#1", 0, "F6303"},
  };
  for (const IntegerCase& c : cases) {
    // 99 marks the variable, so a failed conversion can be seen to leave it untouched.
    std::int32_t v = 99;
    EXPECT_EQ(convert(c.text, ReadItem(v)), c.code) << c.text;
    EXPECT_EQ(v, c.code.empty() ? c.value : 99) << c.text;
  }
}

// A 16-bit item follows the same rules with limits 32767 and -32768. #FFFF (65535) therefore
// overflows instead of wrapping to -1.
TEST(ValueConversion, Integer16Range) {
  const IntegerCase cases[] = {
      {"32767", 32767, ""},       {"-32768", -32768, ""},    {"32768", 0, "F6100"},
      {"-32769", 0, "F6100"},     {"16#7FFF", 32767, ""},    {"-16#8000", -32768, ""},
      {"16#8000", 0, "F6100"},    {"#FFFF", 0, "F6100"},     {"1.0", 0, "F6101"},
  };
  for (const IntegerCase& c : cases) {
    std::int16_t v = 99;
    EXPECT_EQ(convert(c.text, ReadItem(v)), c.code) << c.text;
    EXPECT_EQ(v, c.code.empty() ? c.value : 99) << c.text;
  }
}

struct RealCase {
  std::string_view text;
  double value;  // expected when code is empty; compared exactly
  std::string_view code;
};

// The exponent letter may be E, e, D or d, or left out before a signed exponent, as in "1.5+3" or
// "15000-1". Texts too small for a REAL become zero with their sign kept. 3.4028235e38 fails with
// F6104 although a float would round it to FLT_MAX, because it reads as a double above FLT_MAX. A
// text beyond the double range gives F6102, and inf, nan, hex floats and base notation give F6103.
TEST(ValueConversion, Real) {
  const RealCase cases[] = {
      {"1500", 1500.0, ""},
      {"1.5e3", 1500.0, ""},
      {"1.5E3", 1500.0, ""},
      {"1.5D3", 1500.0, ""},
      {"1.5d+3", 1500.0, ""},
      {"1.5+3", 1500.0, ""},
      {"15000-1", 1500.0, ""},
      {"+.5", 0.5, ""},
      {"5.", 5.0, ""},
      {"-2.5", -2.5, ""},
      {"0.1", static_cast<double>(0.1f), ""},
      // Exactly above the midpoint of 1 and the next REAL: the nearest double is the midpoint
      // itself, which then rounds to the even REAL 1. A direct conversion to float would give
      // the next REAL, 1.00000012.
      {"1.00000005960464477539062501", 1.0, ""},
      {"1e-50", 0.0, ""},
      {"-1e-99999", -0.0, ""},
      {"3.4028234663852886e38", static_cast<double>(FLT_MAX), ""},
      {"3.4028235e38", 0, "F6104"},
      {"-1e39", 0, "F6104"},
      {"1e309", 0, "F6102"},
      {"-1e99999999999999999999", 0, "F6102"},
      {"1.5E", 0, "F6103"},
      {"1.5E+", 0, "F6103"},
      {"1.5.2", 0, "F6103"},
      {".", 0, "F6103"},
      {"+", 0, "F6103"},
      {"e5", 0, "F6103"},
      {"1.5E3.0", 0, "F6103"},
      {"1.5x", 0, "F6103"},
      {"--1", 0, "F6103"},
      {"inf", 0, "F6103"},
      {"nan", 0, "F6103"},
      {"0x1p3", 0, "F6103"},
      {"16#FF", 0, "F6103"},
  };
  for (const RealCase& c : cases) {
    float v = 99.0f;
    EXPECT_EQ(convert(c.text, ReadItem(v)), c.code) << c.text;
    // The stored REAL is compared exactly after widening, so every expected value must itself be a
    // REAL, which is why 0.1 is written as 0.1f.
    EXPECT_EQ(static_cast<double>(v), c.code.empty() ? c.value : 99.0) << c.text;
    // The signs are compared as well because -0.0 == 0.0 would let a lost sign pass.
    if (c.code.empty()) {
      EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.text;
    }
  }
}

// A double item keeps the REAL grammar but not its range: 3.5e38 is stored, and the midpoint text
// keeps its own double value instead of rounding to 1.
TEST(ValueConversion, Double) {
  const RealCase cases[] = {
      {"1.5+3", 1500.0, ""},
      {"0.1", 0.1, ""},
      {"3.5e38", 3.5e38, ""},
      {"1.00000005960464477539062501", 1.0000000596046448, ""},
      {"1e-99999", 0.0, ""},
      {"1e309", 0, "F6102"},
      {"1.5E", 0, "F6103"},
  };
  for (const RealCase& c : cases) {
    double v = 99.0;
    EXPECT_EQ(convert(c.text, ReadItem(v)), c.code) << c.text;
    EXPECT_EQ(v, c.code.empty() ? c.value : 99.0) << c.text;
  }
}

// Underflow into the subnormal range stores a nonzero value below the smallest normal of either
// type; it is neither a failure nor flushed to zero.
TEST(ValueConversion, TooSmallGivesSubnormalsWithoutFailure) {
  float r = 0.0f;
  EXPECT_EQ(convert("1e-40", ReadItem(r)), "");
  EXPECT_GT(r, 0.0f);
  EXPECT_LT(r, FLT_MIN);
  double d = 0.0;
  EXPECT_EQ(convert("1e-320", ReadItem(d)), "");
  EXPECT_GT(d, 0.0);
  EXPECT_LT(d, DBL_MIN);
}

// For every numeric item, a quoted value or one starting with '(' fails with F6504 and leaves the
// variable as it was.
TEST(ValueConversion, QuotedOrParenthesisedValueForANumberFails) {
  std::int32_t i = 1;
  std::int16_t h = 1;
  float r = 1.0f;
  double d = 1.0;
  for (const ReadItem& item : {ReadItem(i), ReadItem(h), ReadItem(r), ReadItem(d)}) {
    EXPECT_EQ(convert("1", item, true), "F6504");
    EXPECT_EQ(convert("(1", item), "F6504");
  }
  EXPECT_EQ(i, 1);
  EXPECT_EQ(r, 1.0f);
}

// A text item takes the first characters of the value up to its width and pads with blanks. Code
// holds one character, so "ROT" gives "R", and Text<5> holds five. An apostrophe inside an
// unquoted value is kept, and an empty quoted value gives all blanks.
TEST(ValueConversion, TextTakesTheFirstCharactersAndFillsWithBlanks) {
  Code code;
  Text<5> five;
  EXPECT_EQ(convert("ROT", ReadItem(code)), "");
  EXPECT_EQ(code.view(), "R");
  EXPECT_EQ(convert("R", ReadItem(code), true), "");
  EXPECT_EQ(code.view(), "R");
  EXPECT_EQ(convert("A'B", ReadItem(five)), "");
  EXPECT_EQ(five.view(), "A'B  ");
  EXPECT_EQ(convert("", ReadItem(five), true), "");
  EXPECT_EQ(five.view(), "     ");
  EXPECT_EQ(convert("12.0", ReadItem(five)), "") << "a number is an ordinary text";
  EXPECT_EQ(five.view(), "12.0 ");
}

// With value_chars_kept digits and the third flag set, an INTEGER fails with F6101 and a REAL with
// F6103, and the message names the 259-character limit. A Code item still just takes the first
// character.
TEST(ValueConversion, ValueLongerThanKeptFailsForNumbersOnly) {
  const std::string digits(value_chars_kept, '1');
  std::int32_t i = 5;
  float r = 5.0f;
  Code code;
  ValueFailure failure;
  EXPECT_FALSE(store_value(ValueText{digits, false, true}, ReadItem(i), failure));
  EXPECT_STREQ(failure.code, "F6101");
  EXPECT_NE(std::string(failure.message).find("longer than 259 characters"), std::string::npos)
      << failure.message;
  EXPECT_FALSE(store_value(ValueText{digits, false, true}, ReadItem(r), failure));
  EXPECT_STREQ(failure.code, "F6103");
  EXPECT_TRUE(store_value(ValueText{digits, false, true}, ReadItem(code), failure));
  EXPECT_EQ(code.view(), "1");
  EXPECT_EQ(i, 5);
  EXPECT_EQ(r, 5.0f);
}

// A failure message quotes the value. A long one is cut to its first 40 characters followed by
// "...", as 100 sevens and an 'x' show.
TEST(ValueConversion, MessagesShowTheValueCutWhenLong) {
  std::int32_t i = 0;
  float r = 0.0f;
  ValueFailure failure;
  EXPECT_FALSE(store_value(ValueText{"12.0", false, false}, ReadItem(i), failure));
  EXPECT_EQ(failure.message, "'12.0' is not an INTEGER value");
  EXPECT_FALSE(store_value(ValueText{"1e39", false, false}, ReadItem(r), failure));
  EXPECT_EQ(failure.message, "'1e39' is too large for a REAL");
  const std::string long_value = std::string(100, '7') + "x";
  EXPECT_FALSE(store_value(ValueText{long_value, false, false}, ReadItem(i), failure));
  EXPECT_EQ(std::string(failure.message), "'" + std::string(40, '7') + "...' is not an INTEGER value");
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// A double item takes the nearest double to its text, whichever way the reader finds it: the
// same bits as strtod, over random texts of every length and exponent, subnormal ones included.
TEST(ValueConversion, DoublesAreTheNearestToTheirText) {
  std::mt19937_64 random(17);
  // The sign is '-', '+' or absent. The text has 1 to 25 digits with a point placed among them.
  // Exponents from -330 to 310 reach both the overflow and the subnormal ranges.
  std::uniform_int_distribution<int> digit(0, 9), length(1, 25), exponent(-330, 310), sign(0, 2);
  for (int k = 0; k < 200000; ++k) {
    std::string text;
    const int s = sign(random);
    if (s < 2) text.push_back(s == 0 ? '-' : '+');
    const int digits = length(random);
    for (int i = 0; i < digits; ++i) {
      if (i == digits / 2) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    text.push_back('e');
    text.append(std::to_string(exponent(random)));
    double value = 0;
    ValueFailure failure;
    const bool stored = store_value(ValueText{text, false, false}, ReadItem(value), failure);
    const double expected = std::strtod(text.c_str(), nullptr);
    // When the nearest double would be infinite, the text must be refused, not stored.
    if (std::isinf(expected)) {
      EXPECT_FALSE(stored) << text;
      continue;
    }
    ASSERT_TRUE(stored) << text << ": " << failure.message;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << text;
  }
}

}  // namespace
}  // namespace kest

// The text of a value for an input file: main10's reader takes it back as exactly the value,
// with no digit more than needed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "record_io/read_back_text.hpp"
#include "record_io/value_conversion.hpp"

namespace kest {
namespace {

template <class T>
T read_back(const std::string& text) {
  T value{};
  ValueFailure failure;
  EXPECT_TRUE(store_value(ValueText{text, false, false}, ReadItem(value), failure)) << text << ": " << failure.message;
  return value;
}

// The digits from the first nonzero digit to the last one, before any exponent.
int significant_digits(const std::string& text) {
  const std::string mantissa = text.substr(0, text.find_first_of("eE"));
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string::npos) return 1;
  const std::size_t last = mantissa.find_last_of("123456789");
  int digits = 0;
  for (std::size_t k = first; k <= last; ++k) digits += mantissa[k] >= '0' && mantissa[k] <= '9';
  return digits;
}

TEST(ReadBackText, ShortTextsForValuesThatHaveThem) {
  const std::pair<float, const char*> cases[] = {
      {0.25f, "0.25"}, {1.7f, "1.7"}, {6562.8f, "6562.8"}, {-0.2f, "-0.2"}, {60.0f, "60"},
      {1e-30f, "1e-30"}, {0.0f, "0"}, {-0.0f, "-0"}, {3700.614f, "3700.614"}, {1e-45f, "1e-45"},
      // 3.4028235e+38, the shortest text of the largest REAL, reads as a double beyond it: main10
      // refuses that; 10 digits are needed.
      {3.4028235e38f, "3.402823466e+38"},
      // Its shortest text 7.038531e-26 is the halfway point between it and the next REAL up: read
      // by way of a double it would become that REAL; 8 digits are needed.
      {std::bit_cast<float>(0x15ae43fdu), "7.0385307e-26"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(read_back_text(value), text);
  EXPECT_EQ(read_back_text(6564.4), "6564.4");
  EXPECT_EQ(read_back_text(0.1), "0.1");
}

// Every REAL, drawn over all bit patterns: the text reads back bit for bit, and one digit fewer
// would not.
TEST(ReadBackText, RandomRealsReadBackExactlyWithTheFewestDigits) {
  std::mt19937 random(20240611);
  int checked = 0;
  while (checked < 20000) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    ++checked;
    const std::string text = read_back_text(value);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(read_back<float>(text)), std::bit_cast<std::uint32_t>(value)) << text;
    const int digits = significant_digits(text);
    if (digits > 1) {
      char shorter[400];
      std::snprintf(shorter, sizeof shorter, "%.*g", digits - 1, static_cast<double>(value));
      EXPECT_NE(std::bit_cast<std::uint32_t>(read_back<float>(shorter)), std::bit_cast<std::uint32_t>(value))
          << text << " could be " << shorter;
    }
  }
}

TEST(ReadBackText, RandomDoublesReadBackExactly) {
  std::mt19937_64 random(7);
  int checked = 0;
  while (checked < 20000) {
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    ++checked;
    const std::string text = read_back_text(value);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(read_back<double>(text)), std::bit_cast<std::uint64_t>(value)) << text;
  }
}

}  // namespace
}  // namespace kest

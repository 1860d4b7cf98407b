// Number texts for main10's input files, judged by main10's own reading of a REAL: each text
// must read back to exactly the single-precision value meant, and be the shortest that does.
#include <gtest/gtest.h>

#include <cstdint>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "outputs/run_folder/real_text.hpp"
#include "record_io/statement_items.hpp"
#include "record_io/value_conversion.hpp"

namespace kest::run_folder {
namespace {

// The bits of the REAL that main10 stores for `text`.
std::uint32_t main10_reads(const std::string& text) {
  float value = std::numeric_limits<float>::quiet_NaN();
  ValueFailure failure;
  EXPECT_TRUE(store_value(ValueText{text, false, false}, ReadItem(value), failure)) << text;
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::uint32_t bits_of(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(RealText, ShortestTextThatReadsBack) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {3700.614f, "3700.614"},         {1.0653456f, "1.0653456"},     {0.1f, "0.1"},
      {1973.5776f, "1973.5776"},       {-2.5f, "-2.5"},               {0.0f, "0"},
      {-0.0f, "-0"},                   {1e-05f, "1e-05"},             {147808.38f, "147808.38"},
      {1e-45f, "1e-45"},               {6562.8f, "6562.8"},
      // Its shortest text "7.038531e-26" is the halfway point between it and the next float up:
      // read by way of a double it would become that float.
      {std::bit_cast<float>(0x15ae43fdu), "7.038530691851209e-26"},
      {-std::bit_cast<float>(0x15ae43fdu), "-7.038530691851209e-26"},
      // Its shortest text "3.4028235e+38" reads as a double above it, which main10 refuses.
      {std::numeric_limits<float>::max(), "3.4028234663852886e+38"},
      {std::numeric_limits<float>::lowest(), "-3.4028234663852886e+38"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(real_text(c.value), c.text);
    EXPECT_EQ(main10_reads(real_text(c.value)), bits_of(c.value)) << c.text;
  }
}

TEST(RealText, EveryFloatReadsBackExactly) {
  std::mt19937 random(20240613);
  std::uniform_int_distribution<std::uint32_t> any_bits;
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t bits = any_bits(random);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = real_text(value);
    ASSERT_EQ(main10_reads(text), bits) << text;
  }
}

TEST(RealText, DoubleGoesToTheNearestFloat) {
  const double just_above_one = 1.0 + std::ldexp(1.0, -30);      // nearest float 1
  const double halfway_to_odd = 1.0 + std::ldexp(1.0, -24);      // halfway: even neighbour 1
  const double halfway_to_even = 1.0 + 3 * std::ldexp(1.0, -24);  // halfway: even neighbour 1 + 2^-22
  EXPECT_EQ(nearest_real_text(just_above_one), "1");
  EXPECT_EQ(nearest_real_text(halfway_to_odd), "1");
  EXPECT_EQ(nearest_real_text(halfway_to_even), "1.0000002");
  EXPECT_EQ(nearest_real_text(7299.999999999925), "7300");
  EXPECT_EQ(nearest_real_text(3828.2474331682283), "3828.2473");
}

}  // namespace
}  // namespace kest::run_folder

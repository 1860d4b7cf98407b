// The text forms of INTEGER and REAL values in list-directed output records.
#include "record_io/number_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kest {
namespace {

std::string integer_text(std::int32_t value) {
  char out[integer_text_max];
  const int length = write_integer_text(value, out);
  return std::string(out, static_cast<std::size_t>(length));
}

std::string real_text(float value) {
  char out[real_text_max];
  const int length = write_real_text(value, out);
  return std::string(out, static_cast<std::size_t>(length));
}

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

struct IntegerCase {
  std::int32_t value;
  const char* text;
};

TEST(IntegerText, DigitsWithoutLeadingZerosAndMinusForNegatives) {
  const IntegerCase cases[] = {
      {0, "0"},
      {7, "7"},
      {-56, "-56"},
      {1234, "1234"},
      {10000, "10000"},
      {2147483647, "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
  };
  for (const IntegerCase& c : cases) EXPECT_EQ(integer_text(c.value), c.text) << c.value;
}

struct RealCase {
  float value;
  const char* text;
};

TEST(RealText, WorkedValuesAndEdges) {
  const RealCase cases[] = {
      // the worked table
      {4861.33f, "4861.330000"},
      {6562.8f, "6562.800000"},
      {123456.7f, "123456.700000"},
      {1.0f, "1.000000"},
      {-2.5f, "-2.500000"},
      {0.5f, "5.000000E-01"},
      {0.0012345f, "1.234500E-03"},  // exactly 0.0012344999704...: the eighth digit 9 rounds up
      {0.0f, "0.000000E+00"},
      {-1.5E+07f, "-1.500000E+07"},
      {12345678.0f, "1.234568E+07"},
      // the bounds of the fixed form
      {9999999.0f, "9999999.000000"},
      {1.0e7f, "1.000000E+07"},
      {0.1f, "1.000000E-01"},
      {0.99999994f, "9.999999E-01"},  // below 1: exponent form although it is all nines
      {99.99999237f, "99.999990"},      // the largest REAL below 100
      {999999.9375f, "999999.900000"},  // the largest REAL below 10^6: no carry
      {8388608.0f, "8388608.000000"},
      {16777216.0f, "1.677722E+07"},
      {-0.0f, "0.000000E+00"},        // no sign for negative zero
      // a carry out of the first digit raises the exponent
      {9.99999975e-05f, "1.000000E-04"},
      // the extremes of the type
      {FLT_MAX, "3.402823E+38"},
      {-FLT_MAX, "-3.402823E+38"},
      {FLT_MIN, "1.175494E-38"},
      {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
      {from_bits(0x007fffffu), "1.175494E-38"},  // the largest subnormal
      {1.0e-10f, "1.000000E-10"},
      {3.0e15f, "3.000000E+15"},
  };
  for (const RealCase& c : cases) EXPECT_EQ(real_text(c.value), c.text) << c.value;
}

// An independent slow reference: the exact decimal digits of the value (glibc prints a double
// exactly, and every REAL is exactly a double), then 18 digits to 17 and 17 to 7 as whole
// numbers.
std::string reference_real_text(float value) {
  if (value == 0.0f) return "0.000000E+00";
  char exact[160];
  std::snprintf(exact, sizeof exact, "%.120e", std::fabs(static_cast<double>(value)));
  const std::string printed(exact);
  const std::size_t e_at = printed.find('e');
  const std::string digits = printed.substr(0, 1) + printed.substr(2, e_at - 2);
  int p = std::atoi(printed.c_str() + e_at + 1) + 1;

  const std::uint64_t d18 = std::stoull(digits.substr(0, 18));
  std::uint64_t d17 = (d18 + 5u) / 10u;
  if (d17 == 100000000000000000u) {
    d17 /= 10u;
    ++p;
  }
  const bool fixed = p >= 1 && p <= 7;
  std::uint64_t d7 = (d17 + 5000000000u) / 10000000000u;
  if (d7 == 10000000u) {
    d7 /= 10u;
    ++p;
  }
  const std::string significant = std::to_string(d7);

  std::string text = value < 0.0f ? "-" : "";
  if (fixed) {
    const std::string positions = significant + std::string(static_cast<std::size_t>(p - 1), '0');
    text += positions.substr(0, static_cast<std::size_t>(p)) + "." +
            positions.substr(static_cast<std::size_t>(p), 6);
  } else {
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%+03d", p - 1);
    text += significant.substr(0, 1) + "." + significant.substr(1) + exponent;
  }
  return text;
}

std::vector<float> property_values() {
  std::vector<float> values;
  std::mt19937 random(20241212u);
  std::uniform_int_distribution<std::uint32_t> mantissa(0u, 0x7fffffu);
  // Every exponent, subnormals (exponent field 0) included, with random mantissas and signs.
  for (std::uint32_t exponent = 0; exponent <= 254u; ++exponent) {
    for (int i = 0; i < 400; ++i) {
      const std::uint32_t sign = (random() & 1u) << 31;
      values.push_back(from_bits(sign | (exponent << 23) | mantissa(random)));
    }
    values.push_back(from_bits(exponent << 23));               // smallest mantissa
    values.push_back(from_bits((exponent << 23) | 0x7fffffu));  // largest mantissa
  }
  // Powers of ten and their neighbours, where the form and the carries change.
  for (int k = -45; k <= 38; ++k) {
    const float power = static_cast<float>(std::pow(10.0, k));
    values.push_back(power);
    values.push_back(std::nextafter(power, 0.0f));
    values.push_back(std::nextafter(std::nextafter(power, 0.0f), 0.0f));
    values.push_back(std::nextafter(power, FLT_MAX));
  }
  values.push_back(FLT_MAX);
  values.push_back(FLT_MIN);
  values.push_back(std::numeric_limits<float>::denorm_min());
  return values;
}

TEST(RealText, AgreesWithExactReferenceOnManyValues) {
  for (const float value : property_values()) {
    const std::string text = real_text(value);
    ASSERT_EQ(text, reference_real_text(value)) << std::bit_cast<std::uint32_t>(value);
    ASSERT_LE(text.size(), static_cast<std::size_t>(real_text_max));
  }
}

}  // namespace
}  // namespace kest

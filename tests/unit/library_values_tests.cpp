// The exact results of exp and erf that the kernels use without calling the library: checked
// against the library itself, over every double in a wide band around each threshold and over
// samples far beyond it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/library_values.hpp"

namespace kest {
namespace {

constexpr std::int64_t BAND = 1 << 21;  // doubles on each side of a threshold, checked one by one

TEST(LibraryValues, ExpIsZeroExactlyAtAndBelowItsThreshold) {
  double x = exp_is_zero_at_or_below;
  for (std::int64_t k = 0; k < BAND; ++k, x = std::nextafter(x, -DBL_MAX)) {
    ASSERT_EQ(std::exp(x), 0.0) << x;
    ASSERT_FALSE(std::signbit(std::exp(x))) << x;
  }
  x = std::nextafter(exp_is_zero_at_or_below, 0.0);
  for (std::int64_t k = 0; k < BAND; ++k, x = std::nextafter(x, 0.0)) ASSERT_GT(std::exp(x), 0.0) << x;

  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> exponent(-308.0, std::log10(-exp_is_zero_at_or_below));
  for (int k = 0; k < 1000000; ++k) {
    const double far = -std::pow(10.0, exponent(random));
    ASSERT_EQ(exp_or_zero(far), std::exp(far)) << far;
  }
  EXPECT_EQ(exp_or_zero(-DBL_MAX), 0.0);
}

TEST(LibraryValues, ErfIsOneExactlyFromItsThresholdAndMinusOneBelowItsNegative) {
  double x = erf_is_one_from;
  for (std::int64_t k = 0; k < BAND; ++k, x = std::nextafter(x, DBL_MAX)) {
    ASSERT_EQ(std::erf(x), 1.0) << x;
    ASSERT_EQ(std::erf(-x), -1.0) << x;
  }
  x = std::nextafter(erf_is_one_from, 0.0);
  for (std::int64_t k = 0; k < BAND; ++k, x = std::nextafter(x, 0.0)) {
    ASSERT_LT(std::erf(x), 1.0) << x;
    ASSERT_GT(std::erf(-x), -1.0) << x;
  }

  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> exponent(std::log10(erf_is_one_from), 308.0);
  for (int k = 0; k < 1000000; ++k) {
    const double far = std::pow(10.0, exponent(random));
    ASSERT_EQ(erf_or_one(far), std::erf(far)) << far;
    ASSERT_EQ(erf_or_one(-far), std::erf(-far)) << far;
  }
}

TEST(LibraryValues, BetweenTheThresholdsTheLibraryIsCalled) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> inside(-erf_is_one_from, erf_is_one_from);
  for (int k = 0; k < 100000; ++k) {
    const double x = inside(random);
    ASSERT_EQ(erf_or_one(x), std::erf(x)) << x;
    ASSERT_EQ(exp_or_zero(-x * x * 20.0), std::exp(-x * x * 20.0)) << x;
  }
}

}  // namespace
}  // namespace kest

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
  double x = EXP_IS_ZERO_AT_OR_BELOW;
  for (std::int64_t k = 0; k < BAND; ++k, x = std::nextafter(x, -DBL_MAX)) {
    ASSERT_EQ(std::exp(x), 0.0) << x;
    ASSERT_FALSE(std::signbit(std::exp(x))) << x;
  }
  x = std::nextafter(EXP_IS_ZERO_AT_OR_BELOW, 0.0);
  for (std::int64_t k = 0; k < BAND; ++k, x = std::nextafter(x, 0.0)) ASSERT_GT(std::exp(x), 0.0) << x;

  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> exponent(-308.0, std::log10(-EXP_IS_ZERO_AT_OR_BELOW));
  for (int k = 0; k < 1000000; ++k) {
    const double far = -std::pow(10.0, exponent(random));
    ASSERT_EQ(EXP(far), std::exp(far)) << far;
  }
  EXPECT_EQ(EXP(-DBL_MAX), 0.0);
}

TEST(LibraryValues, ErfIsOneExactlyFromItsThresholdAndMinusOneBelowItsNegative) {
  double x = ERF_IS_ONE_FROM;
  for (std::int64_t k = 0; k < BAND; ++k, x = std::nextafter(x, DBL_MAX)) {
    ASSERT_EQ(std::erf(x), 1.0) << x;
    ASSERT_EQ(std::erf(-x), -1.0) << x;
  }
  x = std::nextafter(ERF_IS_ONE_FROM, 0.0);
  for (std::int64_t k = 0; k < BAND; ++k, x = std::nextafter(x, 0.0)) {
    ASSERT_LT(std::erf(x), 1.0) << x;
    ASSERT_GT(std::erf(-x), -1.0) << x;
  }

  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> exponent(std::log10(ERF_IS_ONE_FROM), 308.0);
  for (int k = 0; k < 1000000; ++k) {
    const double far = std::pow(10.0, exponent(random));
    ASSERT_EQ(ERF(far), std::erf(far)) << far;
    ASSERT_EQ(ERF(-far), std::erf(-far)) << far;
  }
}

TEST(LibraryValues, BetweenTheThresholdsTheLibraryIsCalled) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> inside(-ERF_IS_ONE_FROM, ERF_IS_ONE_FROM);
  for (int k = 0; k < 100000; ++k) {
    const double x = inside(random);
    ASSERT_EQ(ERF(x), std::erf(x)) << x;
    ASSERT_EQ(EXP(-x * x * 20.0), std::exp(-x * x * 20.0)) << x;
  }
}

}  // namespace
}  // namespace kest

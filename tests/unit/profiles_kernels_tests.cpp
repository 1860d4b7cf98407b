// The integrands skip the exponential where it is certain to be +0; that must give exactly what
// the library's exp gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/profiles/profile_kernels.hpp"

namespace kest::profiles {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ProfilesKernels, SkippedExponentialIsBitForBitTheLibraryValue) {
  const double edge = std::sqrt(-EXP_IS_ZERO_BELOW);
  for (int i = -10000; i <= 10000; ++i) {
    const double u = edge + 1e-6 * i;
    for (const double signed_u : {u, -u}) {
      EXPECT_TRUE(same_bits(exp_of_negative_square(signed_u), std::exp(-(signed_u * signed_u))))
          << "u=" << signed_u;
    }
  }
  for (const double u : {30.0, 100.0, 1e10, 1e150, -1e150}) {
    EXPECT_TRUE(same_bits(exp_of_negative_square(u), std::exp(-(u * u)))) << "u=" << u;
  }
}

TEST(ProfilesKernels, VoigtIntegrandsVanishAtTheLimitsOnly) {
  const TangentNode upper = tangent_node(T_HI), lower = tangent_node(T_LO);
  const TangentNode inner = tangent_node(std::nextafter(T_HI, 0.0));
  EXPECT_EQ(VOIGT_KERNEL(upper, 0.0, 0.0), 0.0);
  EXPECT_EQ(VOIGT_KERNEL(lower, 0.0, 0.0), 0.0);
  EXPECT_EQ(VOIGT_SLOPE_KERNEL(upper, 0.0, 0.5, 1.0f), 0.0);
  EXPECT_EQ(VOIGT_KERNEL(inner, 0.0, 0.0), 1.0);
  EXPECT_EQ(VOIGT_SLOPE_KERNEL(inner, 0.0, 0.5, 1.0f), std::exp(-0.25) * 0.5 * -2.0);
}

}  // namespace
}  // namespace kest::profiles

// The integrands skip the library calls whose results are known; that must give exactly what
// the library gives. Integrals over the live nodes only must equal the whole rule bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/profiles/profile_kernels.hpp"
#include "engine/profiles/rotgauss_quadrature.hpp"
#include "engine/profiles/voigt_quadrature.hpp"

namespace kest::profiles {
namespace {

// Compares the stored bits rather than using ==, so it also tells +0 from -0 and NaNs apart, as
// the bit-for-bit claims below need.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ProfilesKernels, SkippedExponentialIsBitForBitTheLibraryValue) {
  // The |u| at which the negative square meets the threshold; the loop sweeps 0.01 either side of
  // it in steps of 1e-6, with both signs, so the first skipped or last computed value shows any
  // mismatch with std::exp.
  const double edge = std::sqrt(-exp_is_zero_at_or_below);
  for (int i = -10000; i <= 10000; ++i) {
    const double u = edge + 1e-6 * i;
    for (const double signed_u : {u, -u}) {
      EXPECT_TRUE(same_bits(exp_of_negative_square(signed_u), std::exp(-(signed_u * signed_u))))
          << "u=" << signed_u;
    }
  }
  // Far past the threshold, up to 1e150 whose square still fits a double, the skipped value must
  // also equal the library's.
  for (const double u : {30.0, 100.0, 1e10, 1e150, -1e150}) {
    EXPECT_TRUE(same_bits(exp_of_negative_square(u), std::exp(-(u * u)))) << "u=" << u;
  }
}

TEST(ProfilesKernels, VoigtIntegrandsVanishAtTheLimitsOnly) {
  const VoigtNode upper = voigt_node(T_HI, 0.0), lower = voigt_node(T_LO, 0.0);
  // The next double below T_HI is the nearest node that is not a limit.
  const VoigtNode inner = voigt_node(std::nextafter(T_HI, 0.0), 0.0);
  EXPECT_EQ(VOIGT_KERNEL(upper, 0.0), 0.0);
  EXPECT_EQ(VOIGT_KERNEL(lower, 0.0), 0.0);
  EXPECT_EQ(voigt_slope_kernel(upper, 0.5, 1.0f), 0.0);
  // Just inside the limit the kernels are nonzero again, so only the exact limit nodes give 0.
  EXPECT_EQ(VOIGT_KERNEL(inner, 0.0), 1.0);
  EXPECT_EQ(voigt_slope_kernel(inner, 0.5, 1.0f), std::exp(-0.25) * 0.5 * -2.0);
}

// The whole rule, every interior node evaluated: the reference for the live-node sums.
template <std::int32_t N, class Integrand>
double whole_rule(const SimpsonNodes<N>& nodes, Integrand&& f) {
  // Live range 1 to intervals - 1 is every interior node; the rule adds the two end nodes itself.
  return simpson_rule(nodes, f, {1, SimpsonNodes<N>::intervals - 1});
}

TEST(ProfilesKernels, VoigtIntegralOverLiveNodesIsTheWholeRule) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> log_a(-4.0, 1.5), v(-200.0, 200.0);
  const SimpsonNodes<voigt_profile_half_intervals> nodes(T_LO, T_HI);
  int with_skipped_nodes = 0;
  for (int k = 0; k < 3000; ++k) {
    // Every seventh damping is negative; magnitudes run from 1e-4 to about 31.6, and every
    // eleventh v is exactly 0.
    const float a = static_cast<float>((k % 7 == 0 ? -1.0 : 1.0) * std::pow(10.0, log_a(random)));
    const VoigtQuadrature<voigt_profile_half_intervals> q(a);
    const double at = k % 11 == 0 ? 0.0 : v(random);
    const double reference = whole_rule(nodes, [&](std::int32_t i) {
      // exp(-(a tan t + v)^2) written out, with the library's exp at every node but the limits.
      const double t = nodes.t[static_cast<std::size_t>(i)];
      if (t == T_HI || t == T_LO) return 0.0;
      const double u = double(a) * std::tan(t) + at;
      return std::exp(-(u * u));
    });
    // Same terms in the same order must round identically; ASSERT stops at the first differing
    // case.
    ASSERT_TRUE(same_bits(q.integral(at), reference)) << "a=" << a << " v=" << at;
    const LiveNodes live = q.live_nodes(at);
    // Counts cases whose live range drops nodes at either end, so the comparison really covers
    // skipping.
    with_skipped_nodes += (live.first > 1 || live.last < nodes.intervals - 1) ? 1 : 0;
  }
  EXPECT_GT(with_skipped_nodes, 1000) << "the far wings leave nodes out";
}

TEST(ProfilesKernels, RotGaussIntegralOverLiveNodesIsTheWholeRule) {
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> log_b(-3.0, 2.5), u(-150.0, 150.0);
  const SimpsonNodes<rotgauss_half_intervals> nodes(T_LO, T_HI);
  int with_skipped_nodes = 0;
  for (int k = 0; k < 3000; ++k) {
    // Every thirteenth B is 0; the rest run from 1e-3 to about 316.
    const double B = k % 13 == 0 ? 0.0 : std::pow(10.0, log_b(random));
    const RotGaussQuadrature<rotgauss_half_intervals> q(B);
    const double at = k % 17 == 0 ? 0.0 : u(random);
    const double reference = whole_rule(nodes, [&](std::int32_t i) {
      const double t = nodes.t[static_cast<std::size_t>(i)];
      const double c = std::cos(t), p = c * B;
      return c * (std::erf(at + p) - std::erf(at - p));
    });
    // B is never negative here, so the optional always holds a value.
    ASSERT_TRUE(same_bits(*q.integral(at), reference)) << "B=" << B << " U=" << at;
    const LiveNodes live = q.live_nodes(at);
    with_skipped_nodes += (live.first > 1 || live.last < nodes.intervals - 1) ? 1 : 0;
  }
  EXPECT_GT(with_skipped_nodes, 1000) << "the far wings leave nodes out";
}

TEST(ProfilesKernels, ANegativeRotationalShiftStillMeetsItsNegativeIntegrand) {
  const RotGaussQuadrature<rotgauss_half_intervals> q(-0.5);
  // A negative shift gives an empty result at U = 0.5, where the same positive shift gives a
  // value.
  EXPECT_FALSE(q.integral(0.5).has_value());
  EXPECT_TRUE(RotGaussQuadrature<rotgauss_half_intervals>(0.5).integral(0.5).has_value());
}

}  // namespace
}  // namespace kest::profiles

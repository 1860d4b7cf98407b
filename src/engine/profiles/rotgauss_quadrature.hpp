#pragma once
// The rotation-Gauss integrals of one rotational shift over +-1.5707963705062866 with a rule of
// 2N intervals. The cosine of every node, and its product with B, are taken once, when the
// object is built, and serve every later integral; each integral depends only on its own
// arguments.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/profiles/profile_kernels.hpp"
#include "engine/profiles/simpson_rule.hpp"

namespace kest::profiles {

// The scales of a rotation-Gauss line: u = (x - XC)/s and B = (XC/s)*k.
struct RotGaussScales {
  double s;  // sqrt(2) sigma
  double ROT_B;
};

inline RotGaussScales rotgauss_scales(REAL VSINI, REAL SIGMA, REAL XC) {
  const double s = to_double(SIGMA) * to_double(sqrt2_real);
  const double k = to_double(VSINI) * to_double(inverse_light_speed_real);
  return {s, to_double(XC) / s * k};
}

template <std::int32_t N>
class RotGaussQuadrature {
 public:
  static constexpr std::int32_t M = SimpsonNodes<N>::intervals;

  explicit RotGaussQuadrature(double ROT_B) : B_(ROT_B), nodes_(T_LO, T_HI) {
    for (std::size_t i = 0; i < nodes_.t.size(); ++i) node_[i] = rotgauss_node(nodes_.t[i], ROT_B);
    // The interior cosines rise to the middle node and fall after it, all above 0.
    const auto cosine_below = [](const RotGaussNode& x, const RotGaussNode& y) { return x.cos_t < y.cos_t; };
    const auto cosine_above = [](const RotGaussNode& x, const RotGaussNode& y) { return x.cos_t > y.cos_t; };
    const auto interior = node_.begin() + 1;
    const auto peak = std::max_element(interior, node_.end() - 1, cosine_below);
    peak_ = static_cast<std::int32_t>(peak - node_.begin());
    cosines_unimodal_ = std::is_sorted(interior, peak + 1, cosine_below) &&
                        std::is_sorted(peak, node_.end() - 1, cosine_above) && interior->cos_t > 0.0 &&
                        (node_.end() - 2)->cos_t > 0.0;
  }

  // ROTGAUSS_INTEGRAL, over the nodes where the integrand is not exactly 0; nothing when a
  // kernel value comes out negative (B < 0: the first integral of a line meets it already).
  std::optional<double> integral(double ROT_U) const {
    // With B >= 0 no kernel value is negative (erf does not decrease, and at the two limits,
    // where cos t < 0, both factors change sign): no test at every node.
    if (B_ >= 0.0) {
      return simpson_rule(
          nodes_, [&](std::int32_t i) { return ROTGAUSS_KERNEL(node_[static_cast<std::size_t>(i)], ROT_U); },
          live_nodes(ROT_U));
    }
    bool negative = false;
    const double value = simpson_rule(
        nodes_,
        [&](std::int32_t i) {
          const double R = ROTGAUSS_KERNEL(node_[static_cast<std::size_t>(i)], ROT_U);
          if (R < 0.0) negative = true;
          return R;
        },
        live_nodes(ROT_U));
    if (negative) return std::nullopt;
    return value;
  }

  // SLOPE_INTEGRAL of the rotation-Gauss solver, with SLOPE_SCALE = sigma.
  double slope_integral(double ROT_U, REAL SLOPE_SCALE) const {
    return simpson_rule(nodes_, [&](std::int32_t i) {
      return rotgauss_slope_kernel(node_[static_cast<std::size_t>(i)], ROT_U, SLOPE_SCALE);
    });
  }

  // The interior nodes at which the integrand is not exactly 0. For B >= 0 it vanishes where
  // U - B cos t and U + B cos t lie on one side beyond erf's threshold, which holds for the
  // small cosines towards both ends: the rest is contiguous around the middle node, found by
  // bisection with the integrand's own arithmetic. A negative B (which makes the integrand
  // negative) takes every node.
  LiveNodes live_nodes(double ROT_U) const {
    if (!(B_ >= 0.0) || !cosines_unimodal_ || !std::isfinite(ROT_U)) return {1, M - 1};
    const auto vanishes = [&](std::int32_t i) {
      return rotgauss_kernel_vanishes(node_[static_cast<std::size_t>(i)], ROT_U);
    };
    if (vanishes(peak_)) return {1, 0};  // the far wings: it vanishes at its largest cosine
    const std::int32_t first = first_true(1, peak_, [&](std::int32_t i) { return !vanishes(i); });
    const std::int32_t last = first_true(peak_, M - 1, vanishes) - 1;
    return {first, last};
  }

 private:
  double B_;
  SimpsonNodes<N> nodes_;
  std::array<RotGaussNode, M + 1> node_;
  std::int32_t peak_ = 0;
  bool cosines_unimodal_ = false;
};

// The rule size (N, half the number of intervals) of every rotation-Gauss integral: main10's
// own, on which every profile value and half width depends (docs/precision.md measures its
// accuracy).
inline constexpr std::int32_t rotgauss_half_intervals = 800;

}  // namespace kest::profiles

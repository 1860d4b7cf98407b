#pragma once
// The Voigt integrals of one damping ratio over the limits T_LO..T_HI with a rule of 2N
// intervals. The tangent of every node, times the damping ratio, is taken once, when the object
// is built, and serves every later integral; each integral depends only on its own arguments.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/profiles/profile_kernels.hpp"
#include "engine/profiles/simpson_rule.hpp"

namespace kest::profiles {

// Rule sizes (N, half the number of intervals): the profile and the solver's centre integral
// use 1000, every solver step 200. They are main10's own: every profile value and every
// console record of the solver depends on them, so they stay whatever their accuracy
// (docs/precision.md measures it; the shape F computes the exact profile).
inline constexpr std::int32_t voigt_profile_half_intervals = 1000;
inline constexpr std::int32_t voigt_step_half_intervals = 200;

template <std::int32_t N>
class VoigtQuadrature {
 public:
  static constexpr std::int32_t M = SimpsonNodes<N>::intervals;

  explicit VoigtQuadrature(REAL A) : nodes_(T_LO, T_HI) {
    for (std::size_t i = 0; i < nodes_.t.size(); ++i) node_[i] = voigt_node(nodes_.t[i], to_double(A));
    // a tan t over the interior nodes: rising for a > 0, falling for a < 0, constant for a = 0.
    const auto by_value = [](const VoigtNode& x, const VoigtNode& y) { return x.a_tan_t < y.a_tan_t; };
    const auto by_value_falling = [](const VoigtNode& x, const VoigtNode& y) { return x.a_tan_t > y.a_tan_t; };
    monotone_ = std::is_sorted(node_.begin() + 1, node_.end() - 1, by_value) ||
                std::is_sorted(node_.begin() + 1, node_.end() - 1, by_value_falling);
    interior_inside_limits_ =
        std::none_of(node_.begin() + 1, node_.end() - 1, [](const VoigtNode& n) { return n.at_limit; });
  }

  // VOIGT_INTEGRAL: pi H(a, v) by the rule, over the nodes where the integrand is not exactly 0.
  // Only the two end nodes lie at the limits, where the integrand is 0: the interior nodes need
  // no test for them.
  double integral(double VOIGT_V) const {
    const auto kernel = [&](std::int32_t i) { return VOIGT_KERNEL(node_[static_cast<std::size_t>(i)], VOIGT_V); };
    if (!interior_inside_limits_) return simpson_rule(nodes_, kernel, live_nodes(VOIGT_V));
    return simpson_rule(
        nodes_, kernel,
        [&](std::int32_t i) { return exp_of_negative_square(node_[static_cast<std::size_t>(i)].a_tan_t + VOIGT_V); },
        live_nodes(VOIGT_V));
  }

  // SLOPE_INTEGRAL of the Voigt solver: d/dHW of the integral when VOIGT_V = SLOPE_SCALE*HW.
  double slope_integral(double VOIGT_V, REAL SLOPE_SCALE) const {
    return simpson_rule(nodes_, [&](std::int32_t i) {
      return voigt_slope_kernel(node_[static_cast<std::size_t>(i)], VOIGT_V, SLOPE_SCALE);
    });
  }

  // The interior nodes at which exp(-(a tan t + v)^2) is not exactly 0. u = a tan t + v is
  // monotone over the nodes (tan t rises with t; checked when the nodes are made), and the
  // integrand is 0 exactly where |u| lies beyond a bound, so those nodes are contiguous: found
  // by bisection with the integrand's own arithmetic. The two outermost interior nodes, where |u| is largest, are squared first, so
  // that an overflow of u u is raised here just as the whole rule would raise it; when both are
  // out on one side, so is every node.
  LiveNodes live_nodes(double VOIGT_V) const {
    const auto u = [&](std::int32_t i) { return node_[static_cast<std::size_t>(i)].a_tan_t + VOIGT_V; };
    const auto live = [&](std::int32_t i) { return -(u(i) * u(i)) > exp_is_zero_at_or_below; };
    const bool live_at_first = live(1);
    const bool live_at_last = live(M - 1);
    if ((live_at_first && live_at_last) || !monotone_ || !std::isfinite(VOIGT_V)) {
      return {1, M - 1};
    }
    const double u_first = u(1), u_last = u(M - 1);
    const bool one_side = (u_first > 0.0 && u_last > 0.0) || (u_first < 0.0 && u_last < 0.0);
    if (!live_at_first && !live_at_last && one_side) return {1, 0};
    // Rising u: dead, then live up to u >= 0 and on, then dead again where u > 0. Falling u: the
    // same with the signs exchanged.
    const bool rising = !(u_last < u_first);
    const std::int32_t first = first_true(1, M - 1, [&](std::int32_t i) {
      return (rising ? u(i) >= 0.0 : u(i) <= 0.0) || live(i);
    });
    const std::int32_t past_last = first_true(1, M - 1, [&](std::int32_t i) {
      return (rising ? u(i) > 0.0 : u(i) < 0.0) && !live(i);
    });
    return {first, past_last - 1};
  }

 private:
  SimpsonNodes<N> nodes_;
  std::array<VoigtNode, M + 1> node_;
  bool monotone_ = false;
  bool interior_inside_limits_ = false;
};

// Scale of the v axis: v = (sqrt(GW)/QCEN) * pi * (x - XC). The v-scale stretch by 1/H(a, 0)
// keeps the area of the profile that of exp(-GW (x - XC)^2) whatever the damping.
inline double voigt_v_scale(REAL GW, double QCEN) {
  return std::sqrt(to_double(GW)) / QCEN * to_double(PI);
}

}  // namespace kest::profiles

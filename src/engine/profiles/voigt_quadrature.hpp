#pragma once
// The Voigt integrals of one damping ratio over the limits T_LO..T_HI with a rule of 2N
// intervals. The tangent of every node is taken once, when the object is built, and serves
// every later integral; each integral depends only on its own arguments.
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/profiles/profile_kernels.hpp"
#include "engine/profiles/simpson_rule.hpp"

namespace kest::profiles {

// Rule sizes: the profile and the solver's centre integral use 1000, every solver step 200.
inline constexpr std::int32_t VOIGT_PROFILE_HALF_INTERVALS = 1000;
inline constexpr std::int32_t VOIGT_STEP_HALF_INTERVALS = 200;

template <std::int32_t N>
class VoigtQuadrature {
 public:
  explicit VoigtQuadrature(REAL A) : A_(to_double(A)), nodes_(T_LO, T_HI) {
    for (std::size_t i = 0; i < nodes_.t.size(); ++i) tangents_[i] = tangent_node(nodes_.t[i]);
  }

  // VOIGT_INTEGRAL: pi H(a, v) by the rule.
  double integral(double VOIGT_V) const {
    return SIMPSON_RULE(nodes_, [&](std::int32_t i) {
      return VOIGT_KERNEL(tangents_[static_cast<std::size_t>(i)], A_, VOIGT_V);
    });
  }

  // SLOPE_INTEGRAL of the Voigt solver: d/dHW of the integral when VOIGT_V = SLOPE_SCALE*HW.
  double slope_integral(double VOIGT_V, REAL SLOPE_SCALE) const {
    return SIMPSON_RULE(nodes_, [&](std::int32_t i) {
      return VOIGT_SLOPE_KERNEL(tangents_[static_cast<std::size_t>(i)], A_, VOIGT_V, SLOPE_SCALE);
    });
  }

 private:
  double A_;
  SimpsonNodes<N> nodes_;
  std::array<TangentNode, SimpsonNodes<N>::intervals + 1> tangents_;
};

// Scale of the v axis: v = (sqrt(GW)/QCEN) * pi * (x - XC). The v-scale stretch by 1/H(a, 0)
// keeps the area of the profile that of exp(-GW (x - XC)^2) whatever the damping.
inline double voigt_v_scale(REAL GW, double QCEN) {
  return std::sqrt(to_double(GW)) / QCEN * to_double(PI_REAL);
}

}  // namespace kest::profiles

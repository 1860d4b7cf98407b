#pragma once
// The integrands of the profile integrals and their slopes with respect to the half width.
// Each takes the quantities of its node that do not depend on the sample, worked out once
// (tan t for the Voigt integrands, cos t for the rotation-Gauss ones), and its parameters.
// exp and erf are taken through exp_or_zero and erf_or_one, which leave out the calls whose results are known.
#include <cmath>

#include "engine/constants.hpp"
#include "engine/library_values.hpp"
#include "engine/profiles/profiles.hpp"

namespace kest::profiles {

// A node of the tangent substitution x = tan t for a damping ratio a, with what does not depend
// on the sample worked out once: a tan t. At the two limits the tangent is unbounded and the
// Voigt integrands are 0 there; tan is not taken at them.
struct VoigtNode {
  bool at_limit;
  double a_tan_t;
};

inline VoigtNode voigt_node(double t, double VOIGT_A) {
  if (t == T_HI || t == T_LO) return {true, 0.0};
  return {false, VOIGT_A * std::tan(t)};
}

// exp(-(a tan t + v)^2): over the limits it integrates to pi H(a, v).
inline double VOIGT_KERNEL(const VoigtNode& node, double VOIGT_V) {
  if (node.at_limit) return 0.0;
  return exp_of_negative_square(node.a_tan_t + VOIGT_V);
}

// With VOIGT_V = k*HW and SLOPE_SCALE = k: d/dHW of exp(-(a tan t + k HW)^2).
inline double voigt_slope_kernel(const VoigtNode& node, double VOIGT_V, REAL SLOPE_SCALE) {
  if (node.at_limit) return 0.0;
  const double u = node.a_tan_t + VOIGT_V;
  return exp_of_negative_square(u) * to_double(SLOPE_SCALE) * u * (-2.0);
}

// A node of the rotation-Gauss integrals for a rotational shift B, with what does not depend on
// the sample worked out once: cos t and B cos t.
struct RotGaussNode {
  double cos_t;
  double B_cos_t;
};

inline RotGaussNode rotgauss_node(double t, double ROT_B) {
  const double c = std::cos(t);
  return {c, c * ROT_B};
}

// cos t (erf(U + B cos t) - erf(U - B cos t)): a Gaussian convolved with the rotation kernel of
// a uniformly bright disc of radius B, both in units of sqrt(2) sigma. Negative only when
// B < 0, which the integral reports and main10 ends the run for.
inline double ROTGAUSS_KERNEL(const RotGaussNode& node, double ROT_U) {
  return node.cos_t * (erf_or_one(ROT_U + node.B_cos_t) - erf_or_one(ROT_U - node.B_cos_t));
}

// True when ROTGAUSS_KERNEL is exactly 0 (times cos t) without a call, for B >= 0: both erf
// arguments lie on the same side beyond the threshold, where erf is exactly 1 or -1.
inline bool rotgauss_kernel_vanishes(const RotGaussNode& node, double ROT_U) {
  return ROT_U - node.B_cos_t >= erf_is_one_from || ROT_U + node.B_cos_t <= -erf_is_one_from;
}

// With ROT_U = HW/(sqrt(2) sigma) and SLOPE_SCALE = sigma: d/dHW of ROTGAUSS_KERNEL.
inline double rotgauss_slope_kernel(const RotGaussNode& node, double ROT_U, REAL SLOPE_SCALE) {
  return (exp_of_negative_square(ROT_U + node.B_cos_t) - exp_of_negative_square(ROT_U - node.B_cos_t)) /
         to_double(SLOPE_SCALE) * node.cos_t * to_double(sqrt_2_over_pi_real);
}

}  // namespace kest::profiles

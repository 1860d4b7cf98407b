#pragma once
// The rotation-Gauss integrals of one rotational shift over +-1.5707963705062866 with a rule of
// 2N intervals. The cosine of every node is taken once, when the object is built, and serves
// every later integral; each integral depends only on its own arguments.
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/profiles/profile_kernels.hpp"
#include "engine/profiles/simpson_rule.hpp"

namespace kest::profiles {

// The scales of a rotation-Gauss line: u = (x - XC)/s and B = (XC/s)*k.
struct RotGaussScales {
  double s;  // sqrt(2) sigma
  double ROT_B;
};

inline RotGaussScales rotgauss_scales(REAL VSINI, REAL SIGMA, REAL XC) {
  const double s = to_double(SIGMA) * to_double(SQRT2_REAL);
  const double k = to_double(VSINI) * to_double(INVERSE_LIGHT_SPEED_REAL);
  return {s, to_double(XC) / s * k};
}

template <std::int32_t N>
class RotGaussQuadrature {
 public:
  explicit RotGaussQuadrature(double ROT_B) : B_(ROT_B), nodes_(T_LO, T_HI) {
    for (std::size_t i = 0; i < nodes_.t.size(); ++i) cosines_[i] = std::cos(nodes_.t[i]);
  }

  // ROTGAUSS_INTEGRAL. Throws NegativeRotGaussIntegrand at the first negative kernel value.
  double integral(double ROT_U) const {
    return SIMPSON_RULE(nodes_, [&](std::int32_t i) {
      return ROTGAUSS_KERNEL(cosines_[static_cast<std::size_t>(i)], ROT_U, B_);
    });
  }

  // SLOPE_INTEGRAL of the rotation-Gauss solver, with SLOPE_SCALE = sigma.
  double slope_integral(double ROT_U, REAL SLOPE_SCALE) const {
    return SIMPSON_RULE(nodes_, [&](std::int32_t i) {
      return ROTGAUSS_SLOPE_KERNEL(cosines_[static_cast<std::size_t>(i)], ROT_U, B_, SLOPE_SCALE);
    });
  }

 private:
  double B_;
  SimpsonNodes<N> nodes_;
  std::array<double, SimpsonNodes<N>::intervals + 1> cosines_;
};

// The rule size of every rotation-Gauss integral.
inline constexpr std::int32_t ROTGAUSS_HALF_INTERVALS = 800;

}  // namespace kest::profiles

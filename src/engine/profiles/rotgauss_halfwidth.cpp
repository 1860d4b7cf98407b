// Half width of a rotation-Gauss line at a given relative level: Newton-Raphson steps while the
// iterate stays inside the level point, bisection from the first iterate beyond it.
#include <cmath>
#include <optional>

#include "engine/profiles/level_bisection.hpp"
#include "engine/profiles/profiles.hpp"
#include "engine/profiles/rotgauss_quadrature.hpp"

namespace kest {

namespace {
// The Newton steps have converged once a step changes HW by at most 1e-8 (REAL). That lies
// below the REAL spacing of every half width above 0.13 (2^-26 = 1.5e-8 there), so in practice
// the steps go on until HW stops changing as a REAL, or until an iterate overshoots the level
// point and the bisection (tolerance 1e-6 on the bracket, level_bisection.hpp) takes over.
constexpr REAL newton_tolerance = 1e-8f;
}  // namespace

REAL rotgauss_start_half_width(REAL LEVEL, REAL VSINI) {
  const double level = to_double(LEVEL);
  const double width = to_double(VSINI);
  return to_real(0.5 * (std::sqrt((1.0 - level * level) * width) + std::sqrt(-std::log(level) / width)));
}

HalfWidthOutcome ROTGAUSS_HALFWIDTH(REAL LEVEL, REAL& HW, REAL VSINI, REAL SIGMA, REAL XC) {
  const REAL SLOPE_SCALE = SIGMA;
  const profiles::RotGaussScales scales = profiles::rotgauss_scales(VSINI, SIGMA, XC);
  const profiles::RotGaussQuadrature<profiles::rotgauss_half_intervals> quadrature(scales.ROT_B);
  const std::optional<double> centre = quadrature.integral(0.0);
  if (!centre) return {true, 0, Quadrature::negative_rotgauss_integrand};
  // With the centre's B >= 0 no later integral is empty (see ROTGAUSS_PROFILE).
  const double RCEN = *centre;
  const auto integral = [&](double ROT_U) { return quadrature.integral(ROT_U).value_or(0.0); };
  const auto ratio = [&](double distance) { return integral(distance / scales.s) / RCEN; };

  std::int32_t count = 0;
  for (;;) {
    const double ROT_U = to_double(HW) / scales.s;
    const double P = integral(ROT_U);
    if (P / RCEN < to_double(LEVEL)) {
      // HW lies beyond the level point.
      const double upper = std::fabs(to_double(HW));
      HW = to_real(profiles::bisect_to_level(upper, LEVEL, ratio));
      return {true, count, Quadrature::ok};
    }
    const double D = quadrature.slope_integral(ROT_U, SLOPE_SCALE);
    const REAL previous = HW;
    ++count;
    HW = to_real(to_double(HW) - (P - to_double(LEVEL) * RCEN) / D);
    if (count >= newton_step_limit) {
      HW = 0.0f;
      return {false, count, Quadrature::ok};
    }
    const REAL change =
        to_real(std::fabs(to_double(HW) - to_double(previous)));
    if (!(change > newton_tolerance)) return {true, count, Quadrature::ok};
  }
}

}  // namespace kest

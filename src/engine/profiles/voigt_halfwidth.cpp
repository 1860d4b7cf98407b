// Newton-Raphson solve for the half width of a Voigt line at a given relative level.
#include <cmath>

#include "engine/profiles/profiles.hpp"
#include "engine/profiles/voigt_quadrature.hpp"

namespace kest {

namespace {
// The solve has converged once a step changes HW by at most 1e-6 (REAL). For half widths of
// order 1 that is some ten REAL spacings (2^-23 = 1.2e-7 apart): the steps the console shows end
// with a change of that size or 0.
constexpr REAL voigt_tolerance = 1e-6f;
}  // namespace

REAL voigt_start_half_width(REAL LEVEL, REAL GW) {
  const double level = to_double(LEVEL);
  const double width = to_double(GW);
  const double lorentz = std::sqrt((1.0 / level - 1.0) / (width * to_double(PI)));
  const double gauss = std::sqrt(-std::log(level) / width);
  return to_real(0.5 * (lorentz + gauss));
}

HalfWidthOutcome VOIGT_HALFWIDTH(REAL LEVEL, REAL& HW, REAL GW, REAL A, REAL /*XC*/,
                                 VoigtStepSink& steps) {
  // The level refers to the 2000-interval centre value of the profile, while every step
  // integrates with 400 intervals.
  const double QCEN =
      profiles::VoigtQuadrature<profiles::voigt_profile_half_intervals>(A).integral(0.0);
  const profiles::VoigtQuadrature<profiles::voigt_step_half_intervals> step_rule(A);

  std::int32_t count = 0;
  const double scale = profiles::voigt_v_scale(GW, QCEN);
  // The slope's scale factor enters the slope integral as a REAL, rounded once here; the
  // steps the console shows depend on that rounding.
  const REAL SLOPE_SCALE = to_real(scale);
  for (;;) {
    const double VOIGT_V = scale * to_double(HW);
    const double F = step_rule.integral(VOIGT_V);
    const double G = step_rule.slope_integral(VOIGT_V, SLOPE_SCALE);
    const REAL previous = HW;
    ++count;
    HW = to_real(to_double(HW) - (F - to_double(LEVEL) * QCEN) / G);
    if (count >= newton_step_limit) {
      HW = 0.0f;
      return {false, count, Quadrature::ok};
    }
    const REAL change =
        to_real(std::fabs(to_double(HW) - to_double(previous)));
    steps.step(HW, change);
    if (!(change > voigt_tolerance)) return {true, count, Quadrature::ok};
  }
}

}  // namespace kest

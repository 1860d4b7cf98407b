#include "engine/half_width.hpp"

#include <cmath>

#include "engine/constants.hpp"

namespace kest {

REAL HALF_DEPTH_LEVEL(REAL TAU) {
  if (TAU == 0.0f) return 0.5f;
  const double tau = to_double(TAU);
  return to_real((to_double(LN2_REAL) - std::log(1.0 + std::exp(-tau))) / tau);
}

HalfWidthSolve SOLVE_HALF_WIDTH(const ComponentRecord& r, REAL PHALF, HalfWidthEvents& events) {
  HalfWidthSolve solve;
  HalfWidthOutcome outcome{};
  REAL HW = 0;
  if (r.SHAPE == "M") {
    HW = ROTGAUSS_START_HALF_WIDTH(PHALF, r.WIDTH);
    try {
      outcome = ROTGAUSS_HALFWIDTH(PHALF, HW, r.WIDTH, r.WIDTH2, LINE_CENTRE(r));
    } catch (const NegativeRotGaussIntegrand&) {
      solve.negative_rotgauss_integrand = true;
      return solve;
    }
  } else if (r.SHAPE == "V") {
    HW = VOIGT_START_HALF_WIDTH(PHALF, r.WIDTH);
    outcome = VOIGT_HALFWIDTH(PHALF, HW, r.WIDTH, r.WIDTH2, LINE_CENTRE(r), events);
  } else {
    return solve;
  }
  if (!outcome.converged) events.not_converged(r.SHAPE, outcome.steps);
  solve.half_width = SolvedHalfWidth{HW, outcome.steps, outcome.converged};
  return solve;
}

}  // namespace kest

/*
 * Computes the half-depth level PHALF that a component leaves for the next, and solves the half
 * width of the shapes that have one. Rotation-Gauss and Voigt start from an estimate and iterate,
 * reporting a non-convergence through events; exact Voigt and limb-darkened rotation use a
 * bracketing search and report its bracket. The other shapes return an empty result.
 */
#include "engine/half_width.hpp"

#include <cmath>

#include "engine/constants.hpp"
#include "engine/profiles/exact_voigt.hpp"
#include "engine/profiles/limb_darkened_rotation.hpp"

namespace kest {

REAL half_depth_level(REAL TAU) {
  // Zero optical depth would divide by zero; half depth is then taken as 0.5.
  if (TAU == 0.0f) return 0.5f;
  const double tau = to_double(TAU);
  // TAU = 1 gives (0.6931 - ln 1.3679) / 1 = (0.6931 - 0.3133) ≈ 0.3799; large TAU tends to
  // ln2/TAU.
  return to_real((to_double(ln2_real) - std::log(1.0 + std::exp(-tau))) / tau);
}

REAL half_depth_level_after(const Component& c, REAL PHALF) {
  // S records and other emission kinds leave PHALF as the previous component set it.
  return sets_half_depth_level(c.kind) ? half_depth_level(c.settled.TAU) : PHALF;
}

HalfWidthSolve solve_half_width(const Component& c, REAL PHALF, HalfWidthEvents& events) {
  HalfWidthSolve solve;
  const ComponentRecord& r = c.settled;
  HalfWidthOutcome outcome;
  REAL HW = 0;
  switch (c.shape) {
    case Shape::rotation_gauss:
      HW = rotgauss_start_half_width(PHALF, r.WIDTH);
      outcome = ROTGAUSS_HALFWIDTH(PHALF, HW, r.WIDTH, r.WIDTH2, line_centre(r));
      break;
    case Shape::voigt:
      HW = voigt_start_half_width(PHALF, r.WIDTH);
      outcome = VOIGT_HALFWIDTH(PHALF, HW, r.WIDTH, r.WIDTH2, line_centre(r), events);
      break;
    case Shape::exact_voigt:
    case Shape::limb_darkened: {
      // Bracketed solves count as converged and leave quadrature at its default.
      const BracketedHalfWidth b = c.shape == Shape::exact_voigt
                                       ? exact_voigt_halfwidth(PHALF, r.WIDTH, r.WIDTH2)
                                       : limb_darkened_halfwidth(PHALF, r.WIDTH, r.WIDTH2, r.EXTRA1, line_centre(r));
      events.bracketed(b.HW, b.bracket_width);
      solve.half_width = SolvedHalfWidth{b.HW, b.evaluations, true};
      return solve;
    }
    case Shape::rotation:
    case Shape::gauss:
    case Shape::lorentz:
    // No half width: the result holds neither a half width nor a quadrature failure.
    case Shape::none: return solve;
  }
  solve.quadrature = outcome.quadrature;
  // A quadrature failure ends the solve without a half width.
  if (outcome.quadrature != Quadrature::ok) return solve;
  if (!outcome.converged) events.not_converged(c.shape, outcome.steps);
  // A non-converged solve is still stored, with its step count and converged false.
  solve.half_width = SolvedHalfWidth{HW, outcome.steps, outcome.converged};
  return solve;
}

}  // namespace kest

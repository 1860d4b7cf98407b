#pragma once
// Whether chi^2 is smooth at the solution along each free parameter: the uncertainties come from
// the derivatives of the model at the fit's finite-difference step h, and describe chi^2 over
// +-1 sigma only where the model is smooth on the scale of that step. So each derivative is
// taken again at the step 2h, and the two are compared in the norm of the weighted residuals.
//
// For a smooth model the central difference at step h is D(h) = f' + T + O(h^4), with the
// truncation error T = h^2 f'''/6, and D(2h) = f' + 4T: they differ by 3T. The fit's steps
// (difference_steps.hpp) make |T| at most about 3.3e-4 of |f'| for the line shapes: the Lorentz
// core of a damped Voigt line, the steepest of them, has |f'''| <= 8 |f'| / sigma^2 in the norm
// over the samples, and a step of sigma/64 gives 8 / (6 * 64^2) = 3.3e-4 (2.6e-4 measured on
// a damped H-alpha line). With a margin of 3, a smooth model keeps |D(2h) - D(h)| within
// 3 * 1e-3 |D(h)| from truncation.
//
// To that comes the rounding of the model: each model value is a REAL, rounded once for the
// continuum and once for each component and the disc line that change it, each rounding
// uniform within half a REAL spacing u (variance u^2/12). A difference quotient over the change
// c of the parameter takes two such values: variance 2 k u^2/12 / c^2 per sample for k roundings,
// and the two quotients (c and 2c) are independent. Their difference has the norm R, the root of
// the sum over the samples of w^2 k u^2/6 (1/c^2 + 1/(2c)^2) (w the sample's weight); three
// times R covers its scatter.
//
// Where the precision of the line centre or of v sin i forces the step above 1/64 of a narrow
// line's width scale, by a factor e (DifferenceSteps::step_of), the truncation error grows by
// e^2, and so does its bound.
//
// A parameter is rough when |D(2h) - D(h)| > 3e-3 e^2 |D(h)| + 3 R. Then the model changes on a
// scale below the step (a quadrature whose error changes with the parameter, a cut, an edge),
// chi^2 has ripples and local minima there, and the uncertainty taken from D(h) does not
// describe chi^2 over +-1 sigma.
//
// Not judged: a parameter whose derivative is one-sided at either step (at a bound, or where a
// side faults) or zero, and DISC_SHIFT, along which the linear interpolation of the disc-line
// table changes the derivative at every knot by design.
#include <cstddef>
#include <span>
#include <vector>

#include "fit/difference_steps.hpp"
#include "fit/model_evaluator.hpp"
#include "fit/observations.hpp"

namespace kest::fit {

struct ParameterSmoothness {
  std::size_t parameter = 0;  // index of the free parameter
  double step = 0;            // the fit's step h, as the model reads it
  double disagreement = 0;    // |D(2h) - D(h)| / |D(h)|
  double expected = 0;        // the most a smooth model gives, in the same unit

  bool rough() const { return disagreement > expected; }
};

// One entry per free parameter that is judged, in order.
std::vector<ParameterSmoothness> smoothness_at(ModelEvaluator& evaluator, const DifferenceSteps& steps,
                                               const Observations& obs, std::span<const double> x,
                                               const PointModel& centre);

}  // namespace kest::fit

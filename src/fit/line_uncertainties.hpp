#pragma once
// The line quantities of every applied component at the end of a fit with their 1-sigma
// uncertainties: each quantity's derivatives by the free parameters are taken by the fit's own
// finite differences (the same steps and sides as the Jacobian, difference_jacobian.hpp), and
// sigma^2 = g^T C g with C the covariance of the free parameters. A quantity that no free
// parameter moves has sigma 0; one whose derivative cannot be taken, or whose covariance is
// undetermined, NaN.
#include <vector>

#include "fit/covariance.hpp"
#include "fit/difference_steps.hpp"
#include "fit/line_quantities.hpp"
#include "fit/model_evaluator.hpp"

namespace kest::fit {

struct ComponentQuantities {
  LineValues value;
  LineValues sigma;
};

// One entry per component of `centre` (the model at x), in order.
std::vector<ComponentQuantities> line_quantities_at(ModelEvaluator& evaluator, const DifferenceSteps& steps,
                                                    std::span<const double> x, const PointModel& centre,
                                                    const Covariance& covariance, double QPERF);

}  // namespace kest::fit

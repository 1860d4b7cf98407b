#pragma once
// The derivatives of the residuals by finite differences over the engine: central differences,
// one-sided where the other side would leave the bounds or where main10 would end its run there.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "fit/difference_steps.hpp"
#include "fit/model_evaluator.hpp"
#include "fit/observations.hpp"

namespace kest::fit {

// Fills J (row-major: one row per sample used, one column per free parameter) with the
// derivatives of the residuals at x, whose model is centre. Each side's value is taken as the
// model reads it (rounded to REAL for a REAL parameter), so the quotient divides by the change
// the model saw. False when neither side of some parameter gives a model.
bool difference_jacobian(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                         std::span<const double> x, const PointModel& centre, std::span<double> J);

// The two sides of the difference of a parameter at value v with step h inside its bounds:
// both where both lie inside; one where the other would leave them; where the bounds are closer
// than h on both sides, halfway to the farther bound.
struct DifferenceSides {
  std::optional<double> plus, minus;
};
DifferenceSides difference_sides(const Bounds& bounds, double v, double h);

// How one column was taken.
struct DifferenceColumn {
  double change = 0;     // the change of the parameter between the two sides, as the model reads it
  bool central = false;  // from both sides (a sample where the model jumps on one side takes the other)
};

// The same with every step times step_factor, saying how each column was taken.
bool difference_jacobian(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                         std::span<const double> x, const PointModel& centre, std::span<double> J,
                         double step_factor, std::vector<DifferenceColumn>& columns);

}  // namespace kest::fit

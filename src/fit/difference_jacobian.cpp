/*
 * Builds the Jacobian of the weighted residuals by finite differences: difference_sides places
 * each free parameter's step inside its bounds, all displaced points go to one evaluate_near call,
 * and each column is formed from the sides that returned a model. The quotient divides by the
 * value change as the model reads it.
 */
#include "fit/difference_jacobian.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace kest::fit {

namespace {

// Where column j's side points sit in the batch sent to evaluate_near; an empty index means that
// side was not taken.
struct Column {
  std::optional<std::size_t> plus, minus;  // indices of the side points
  double x_plus = 0, x_minus = 0;
};

}  // namespace

DifferenceSides difference_sides(const Bounds& b, double v, double h) {
  bool plus = v + h <= b.hi;
  bool minus = v - h >= b.lo;
  // Example: v = 0.5, bounds 0..0.8, h = 1: h becomes max(0.3, 0.5)/2 = 0.25 and only the minus
  // side, 0.25, is taken.
  if (!plus && !minus) {
    // The bounds are closer than one step on both sides: step halfway to the farther one.
    h = std::max(b.hi - v, v - b.lo) / 2;
    plus = b.hi - v >= v - b.lo;
    minus = !plus;
  }
  DifferenceSides sides;
  if (plus) sides.plus = v + h;
  if (minus) sides.minus = v - h;
  return sides;
}

bool difference_jacobian(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                         std::span<const double> x, const PointModel& centre, std::span<double> J) {
  std::vector<DifferenceColumn> columns;
  return difference_jacobian(evaluator, steps, obs, x, centre, J, 1.0, columns);
}

bool difference_jacobian(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                         std::span<const double> x, const PointModel& centre, std::span<double> J,
                         double step_factor, std::vector<DifferenceColumn>& taken) {
  const ParameterSet& set = evaluator.parameters();
  const std::size_t n = set.free.size();
  std::vector<Column> columns(n);
  taken.assign(n, {});
  std::vector<std::vector<double>> points;
  for (std::size_t j = 0; j < n; ++j) {
    const DifferenceSides sides = difference_sides(set.free[j].bounds, x[j], steps.step(j, x, centre) * step_factor);
    Column& c = columns[j];
    if (sides.plus) {
      c.x_plus = *sides.plus;
      c.plus = points.size();
      points.emplace_back(x.begin(), x.end());
      points.back()[j] = c.x_plus;
    }
    if (sides.minus) {
      c.x_minus = *sides.minus;
      c.minus = points.size();
      points.emplace_back(x.begin(), x.end());
      points.back()[j] = c.x_minus;
    }
  }
  // One result per point, in the order pushed; an empty one is a side with no model, treated like
  // a side outside the bounds.
  const std::vector<std::optional<NearModel>> models = evaluator.evaluate_near(centre, points);

  const std::size_t m = obs.used.size();
  for (std::size_t j = 0; j < n; ++j) {
    const FreeParameter& p = set.free[j];
    const Column& c = columns[j];
    const NearModel* upper = c.plus && models[*c.plus] ? &*models[*c.plus] : nullptr;
    const NearModel* lower = c.minus && models[*c.minus] ? &*models[*c.minus] : nullptr;
    if (upper == nullptr && lower == nullptr) return false;
    const double at = value_as_read(p, x[j]);
    const double above = upper != nullptr ? value_as_read(p, c.x_plus) : at;
    const double below = lower != nullptr ? value_as_read(p, c.x_minus) : at;
    // If rounding as the model reads it leaves a side not strictly beyond the centre, the quotient
    // would divide by zero or a wrong-signed change, so the whole Jacobian fails.
    if ((upper != nullptr && !(above > at)) || (lower != nullptr && !(at > below))) return false;
    taken[j].change = above - below;
    taken[j].central = upper != nullptr && lower != nullptr;
    for (std::size_t k = 0; k < m; ++k) {
      const std::size_t i = obs.used[k];
      // Where a profile switches between zero and not on one side only, the model jumps there:
      // the difference is taken on the other side.
      const bool jump_above = upper != nullptr && upper->zero_switched[i];
      const bool jump_below = lower != nullptr && lower->zero_switched[i];
      // Example: both sides exist and only the upper switched: use_upper is false, so the sample
      // takes (centre - lower)/(at - below); if both switched, both are kept.
      const bool use_upper = upper != nullptr && !(jump_above && !jump_below && lower != nullptr);
      const bool use_lower = lower != nullptr && !(jump_below && !jump_above && upper != nullptr);
      const double high = use_upper ? to_double(upper->MODEL[i]) : to_double(centre.MODEL[i]);
      const double low = use_lower ? to_double(lower->MODEL[i]) : to_double(centre.MODEL[i]);
      // Row k is the k-th used sample and i its index in the model arrays.
      J[k * n + j] = obs.weight[k] * (high - low) / ((use_upper ? above : at) - (use_lower ? below : at));
    }
  }
  return true;
}

}  // namespace kest::fit

#include "fit/difference_jacobian.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace kest::fit {

namespace {

// The value the model reads for free parameter j at v.
double as_read(const FreeParameter& p, double v) { return IS_REAL_PARAMETER(p.name) ? to_double(to_real(v)) : v; }

struct Column {
  std::optional<std::size_t> plus, minus;  // indices of the side points
  double x_plus = 0, x_minus = 0;
};

}  // namespace

bool DIFFERENCE_JACOBIAN(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                         std::span<const double> x, const PointModel& centre, std::span<double> J) {
  const ParameterSet& set = evaluator.parameters();
  const std::size_t n = set.free.size();
  std::vector<Column> columns(n);
  std::vector<std::vector<double>> points;
  for (std::size_t j = 0; j < n; ++j) {
    const Bounds& b = set.free[j].bounds;
    double h = steps.step(j, x, centre);
    bool plus = x[j] + h <= b.HI;
    bool minus = x[j] - h >= b.LO;
    if (!plus && !minus) {
      // The bounds are closer than one step on both sides: step halfway to the farther one.
      h = std::max(b.HI - x[j], x[j] - b.LO) / 2;
      plus = b.HI - x[j] >= x[j] - b.LO;
      minus = !plus;
    }
    Column& c = columns[j];
    if (plus) {
      c.x_plus = x[j] + h;
      c.plus = points.size();
      points.emplace_back(x.begin(), x.end());
      points.back()[j] = c.x_plus;
    }
    if (minus) {
      c.x_minus = x[j] - h;
      c.minus = points.size();
      points.emplace_back(x.begin(), x.end());
      points.back()[j] = c.x_minus;
    }
  }
  const std::vector<std::optional<std::vector<REAL>>> models = evaluator.evaluate_near(centre, points);

  const std::size_t m = obs.used.size();
  for (std::size_t j = 0; j < n; ++j) {
    const FreeParameter& p = set.free[j];
    const Column& c = columns[j];
    const bool plus = c.plus && models[*c.plus];
    const bool minus = c.minus && models[*c.minus];
    if (!plus && !minus) return false;
    const std::span<const REAL> upper = plus ? std::span<const REAL>(*models[*c.plus]) : centre.MODEL;
    const std::span<const REAL> lower = minus ? std::span<const REAL>(*models[*c.minus]) : centre.MODEL;
    const double change = (plus ? as_read(p, c.x_plus) : as_read(p, x[j])) -
                          (minus ? as_read(p, c.x_minus) : as_read(p, x[j]));
    if (!(change != 0)) return false;
    for (std::size_t k = 0; k < m; ++k) {
      const std::size_t i = obs.used[k];
      J[k * n + j] = obs.weight[k] * (to_double(upper[i]) - to_double(lower[i])) / change;
    }
  }
  return true;
}

}  // namespace kest::fit

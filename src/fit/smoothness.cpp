#include "fit/smoothness.hpp"

#include <cmath>

#include "fit/difference_jacobian.hpp"

namespace kest::fit {

namespace {

// The bound on the truncation error of a central difference at the fit's step, relative to the
// derivative, and how much more the step 2h gives (smoothness.hpp derives both).
constexpr double truncation_bound = 1e-3;
constexpr double truncation_growth = 3.0;  // D(2h) - D(h) = 3 T
// Rounding: three times the norm of its expected scatter.
constexpr double rounding_margin = 3.0;

// The REAL spacing at |v|.
double real_spacing(REAL v) {
  const REAL a = std::fabs(v);
  return to_double(std::nextafter(a, INFINITY)) - to_double(a);
}

// How many times a model value is rounded to REAL: the continuum, then each component that
// changes the model and the disc line.
double roundings(const PointModel& centre, bool disc_line) {
  double k = 1.0 + (disc_line ? 1.0 : 0.0);
  for (const Component& c : centre.components) k += changes_model(c.kind) ? 1.0 : 0.0;
  return k;
}

}  // namespace

std::vector<ParameterSmoothness> smoothness_at(ModelEvaluator& evaluator, const DifferenceSteps& steps,
                                               const Observations& obs, std::span<const double> x,
                                               const PointModel& centre) {
  const ParameterSet& set = evaluator.parameters();
  const std::size_t m = obs.used.size(), n = set.free.size();
  std::vector<double> J1(m * n), J2(m * n);
  std::vector<DifferenceColumn> at_h, at_2h;
  std::vector<ParameterSmoothness> out;
  if (!difference_jacobian(evaluator, steps, obs, x, centre, J1, 1.0, at_h) ||
      !difference_jacobian(evaluator, steps, obs, x, centre, J2, 2.0, at_2h)) {
    return out;
  }
  const DiscLine& disc = evaluator.inputs().header.disc;
  const double k = roundings(centre, disc.before_components() || disc.after_components());
  // The sum over the samples of w^2 k u^2 / 6: the rounding variance of a difference of two
  // model values, times the squared weight.
  double rounding = 0;
  for (std::size_t q = 0; q < m; ++q) {
    const double wu = obs.weight[q] * real_spacing(centre.MODEL[obs.used[q]]);
    rounding += wu * wu * k / 6.0;
  }
  for (std::size_t j = 0; j < n; ++j) {
    if (set.free[j].name.target == FitTarget::DISC_SHIFT || !at_h[j].central || !at_2h[j].central) continue;
    double norm = 0, difference = 0;
    for (std::size_t q = 0; q < m; ++q) {
      norm += J1[q * n + j] * J1[q * n + j];
      difference += (J2[q * n + j] - J1[q * n + j]) * (J2[q * n + j] - J1[q * n + j]);
    }
    if (!(norm > 0)) continue;
    norm = std::sqrt(norm);
    const double c1 = at_h[j].change, c2 = at_2h[j].change;
    const double R = std::sqrt(rounding * (1.0 / (c1 * c1) + 1.0 / (c2 * c2)));
    ParameterSmoothness s;
    s.parameter = j;
    s.step = c1 / 2;
    s.disagreement = std::sqrt(difference) / norm;
    const double excess = steps.step_of(j, x, centre).excess;
    s.expected = truncation_growth * truncation_bound * excess * excess + rounding_margin * R / norm;
    out.push_back(s);
  }
  return out;
}

}  // namespace kest::fit

/*
 * Runs the least-squares solver from the starts of a fit and turns each end point into a
 * StartResult with its chi^2 and covariance. solve_from handles one start. restart appends the
 * solutions of the drawn starts after the fit from fsm.txt, groups every successful solution into
 * distinct minima, fills the restarts summary and picks the start with the lowest chi^2. restart
 * reads the model of the first entry, so that first fit must have succeeded before restart is
 * called.
 */
#include "fit/fit_starts.hpp"

#include <cmath>
#include <limits>

#include "fit/continuum_basis.hpp"
#include "fit/restarts.hpp"

namespace kest::fit {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The free parameters as the model reads them at x.
void values_at_or_raw(const ParameterSet& set, std::span<const double> x, std::vector<double>& out) {
  PointValues values;
  // When values_at refuses x, the raw coordinates are stored, so a minimum still shows values.
  if (values_at(set, x, values)) {
    out = values.free;
  } else {
    out.assign(x.begin(), x.end());
  }
}

// Sums the squares of the residuals over the used samples, as obs.residuals gives them.
double chi2_of(const Observations& obs, const PointModel& model) {
  std::vector<double> r(obs.used.size());
  obs.residuals(model.MODEL, r);
  double chi2 = 0;
  for (const double v : r) chi2 += v * v;
  return chi2;
}

}  // namespace

std::vector<double> set_starts(const ParameterSet& set) {
  std::vector<double> start;
  for (const FreeParameter& p : set.free) start.push_back(p.start);
  return coordinates_of(set, start);
}



double covariance_scale(const Observations& obs, std::size_t n, double chi2) {
  const std::size_t m = obs.used.size();
  if (obs.weighted) return 1.0;
  // Unweighted, with 50 used samples, 5 free parameters and chi^2 = 9, the scale is 9 / 45 = 0.2.
  // With 5 samples and 5 parameters there are no degrees of freedom, and the scale is NaN.
  return m > n ? chi2 / static_cast<double>(m - n) : NaN;
}

SolvedStart solve_from(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                       const std::vector<double>& start, std::int32_t number, std::int32_t max_iterations,
                       const ProgressSink& progress) {
  SolvedStart s;
  s.result.start = number;
  s.solved = solve_least_squares(evaluator, steps, obs, start, max_iterations, progress);
  s.result.converged = s.solved.converged;
  s.result.iterations = s.solved.iterations;
  // On a solver failure no model or covariance is filled in; callers check result.failed.
  if (s.solved.failed) {
    s.result.failed = true;
    s.result.failure = "the solver failed: " + s.solved.stop_reason;
    return s;
  }
  PointOutcome end = evaluator.evaluate(s.solved.x);
  if (!end.model) {
    s.result.failed = true;
    s.result.failure = "the model at the fitted point fails: " + end.fault.text();
    return s;
  }
  s.model = std::move(end.model);
  // When the solver ended without a Jacobian, one is computed at its end point so that the
  // covariance can still be formed.
  if (s.solved.jacobian.empty()) s.solved.jacobian = jacobian_at(evaluator, steps, obs, s.solved.x, *s.model);
  s.result.chi2 = chi2_of(obs, *s.model);
  const std::size_t m = obs.used.size(), n = s.solved.x.size();
  // If the Jacobian is still empty, the covariance is built from nothing with a NaN scale.
  s.covariance = s.solved.jacobian.empty()
                     ? covariance_of({}, m, n, NaN)
                     : covariance_of(s.solved.jacobian, m, n, covariance_scale(obs, n, s.result.chi2));
  return s;
}

std::size_t restart(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                    const FitRequest& request, std::vector<SolvedStart>& solved, const StartSink& started,
                    RestartsResult& restarts) {
  const ParameterSet& set = evaluator.parameters();
  const std::vector<double> start = set_starts(set);
  const std::size_t n = set.free.size();
  // The magnitudes the draws spread over, and the tolerance of a parameter without uncertainties
  // when minima are told apart: its finite-difference step, both where the first fit ended.
  std::vector<double> magnitude(n), tolerance(n);
  for (std::size_t j = 0; j < n; ++j) {
    magnitude[j] = steps.magnitude(j, start, *solved.front().model);
    tolerance[j] = steps.step(j, start, *solved.front().model);
  }
  const std::vector<std::vector<double>> drawn =
      draw_starts(set, start, magnitude, request.restarts, request.seed);
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    // Start 1 is the fit from fsm.txt, so drawn start k (counting from 0) is numbered k + 2.
    const auto number = static_cast<std::int32_t>(k + 2);
    // A drawn start whose model fails is recorded as failed, and the solver is not run for it.
    if (const PointOutcome at = evaluator.evaluate(drawn[k]); !at.model) {
      SolvedStart failed;
      failed.result.start = number;
      failed.result.failed = true;
      failed.result.failure = "the starting model fails: " + at.fault.text();
      solved.push_back(std::move(failed));
    } else {
      solved.push_back(solve_from(evaluator, steps, obs, drawn[k], number, request.max_iterations, {}));
    }
    // Every drawn start is reported as it ends, failed ones included.
    if (started) started(solved.back().result);
  }

  std::vector<Solution> solutions;
  std::vector<std::size_t> of_solution;  // the start of each solution
  // Failed starts take no part in the minima; of_solution maps each solution back to its index in
  // `solved`.
  for (std::size_t k = 0; k < solved.size(); ++k) {
    if (solved[k].result.failed) continue;
    solutions.push_back({solved[k].solved.x, solved[k].result.chi2, solved[k].covariance.sigma});
    of_solution.push_back(k);
  }
  const double chi2_unit = covariance_scale(obs, n, solved.front().result.chi2);
  const std::vector<std::size_t> minimum =
      group_minima(solutions, std::isfinite(chi2_unit) ? chi2_unit : 1.0, tolerance);

  restarts.restarts = request.restarts;
  restarts.seed = request.seed;
  std::size_t kept = 0;
  for (std::size_t s = 0; s < solutions.size(); ++s) {
    const std::size_t k = of_solution[s];
    solved[k].result.minimum = minimum[s];
    // Minimum indices can arrive in any order, so the list grows to hold the highest index seen.
    if (restarts.minima.size() <= minimum[s]) restarts.minima.resize(minimum[s] + 1);
    MinimumResult& found = restarts.minima[minimum[s]];
    ++found.starts;
    // A minimum takes its chi^2, first start and values from its lowest start; on equal chi^2 the
    // earlier start stays.
    if (found.starts == 1 || solutions[s].chi2 < found.chi2) {
      found.chi2 = solutions[s].chi2;
      found.first_start = solved[k].result.start;
      values_at_or_raw(set, solutions[s].x, found.fitted);
    }
    // kept begins at the fit from fsm.txt (index 0) and moves only on a strictly lower chi^2.
    if (solutions[s].chi2 < solved[kept].result.chi2) kept = k;
  }
  for (const SolvedStart& s : solved) restarts.starts.push_back(s.result);
  // restarts.kept holds the start's number, while the return value is its index in `solved`.
  restarts.kept = solved[kept].result.start;
  return kept;
}

}  // namespace kest::fit

#include "fit/least_squares.hpp"

#include <ceres/ceres.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "fit/difference_jacobian.hpp"
#include "fit/solver_coordinates.hpp"

namespace kest::fit {

namespace {

// The fit ends when an accepted step lowers chi^2 by less than 1e-4 of the change that one
// sigma makes (1 for a true chi^2, the reduced chi^2 when the covariance is scaled by it): the
// parameters are then within about sqrt(1e-4) = 0.01 sigma of the minimum, far below their
// uncertainty and the digits the report shows, and further steps only chase the rounding of the
// REAL model (on the SDSS H-alpha line its chi^2 jitters by about 1e-4 between neighbouring
// points, and the solver spent half its models on steps below that).
constexpr double chi2_tolerance = 1e-4;
// Refused steps in a row, each changing chi^2 by less than that, that end the fit too: the solver
// then tries ever shorter steps around a point where chi^2 is flat to the tolerance, each refused
// for the rounding of the model.
constexpr int flat_steps_refused = 2;
// Ceres' own tolerances end the rest: a step that changes chi^2 by less than 1e-10 of itself
// (near the minimum a step that changes no REAL value changes nothing), a step shorter than
// 1e-10 of the parameters' length, a vanishing gradient.
constexpr double function_tolerance = 1e-10;
constexpr double parameter_tolerance = 1e-10;
constexpr double gradient_tolerance = 1e-14;

class ResidualFunction final : public ceres::CostFunction {
 public:
  ResidualFunction(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                   const SolverCoordinates& coordinates)
      : evaluator_(evaluator), steps_(steps), obs_(obs), coordinates_(coordinates) {
    set_num_residuals(static_cast<int>(obs.used.size()));
    mutable_parameter_block_sizes()->push_back(static_cast<std::int32_t>(evaluator.parameters().free.size()));
  }

  bool Evaluate(double const* const* parameters, double* residuals, double** jacobians) const override {
    const std::size_t n = evaluator_.parameters().free.size();
    const std::vector<double> x = coordinates_.parameters(std::span<const double>(parameters[0], n));
    PointOutcome point = evaluator_.evaluate(x);
    if (!point.model) return false;
    obs_.residuals(point.model->MODEL, std::span<double>(residuals, obs_.used.size()));
    if (jacobians == nullptr || jacobians[0] == nullptr) return true;
    if (x == last_jacobian_x_ && !last_jacobian_.empty()) {
      // The Jacobian of this point is known (the start's, taken for the solver's coordinates).
      coordinates_.solver_jacobian(last_jacobian_, std::span<double>(jacobians[0], last_jacobian_.size()));
      return true;
    }
    ++jacobian_evaluations_;
    std::vector<double> J = fit::jacobian_at(evaluator_, steps_, obs_, x, *point.model);
    if (J.empty()) return false;
    coordinates_.solver_jacobian(J, std::span<double>(jacobians[0], J.size()));
    last_jacobian_x_ = x;
    last_jacobian_ = std::move(J);
    return true;
  }

  // A Jacobian already taken at x.
  void know_jacobian(const std::vector<double>& x, std::vector<double> J) {
    last_jacobian_x_ = x;
    last_jacobian_ = std::move(J);
  }

  std::size_t jacobian_evaluations() const { return jacobian_evaluations_; }
  // The last Jacobian (in the parameters), if it was taken at x.
  std::vector<double> last_jacobian_at(const std::vector<double>& x) const {
    return x == last_jacobian_x_ ? last_jacobian_ : std::vector<double>();
  }

 private:
  ModelEvaluator& evaluator_;
  const DifferenceSteps& steps_;
  const Observations& obs_;
  const SolverCoordinates& coordinates_;
  // Ceres calls Evaluate as a const function; the evaluator's caches change underneath.
  mutable std::size_t jacobian_evaluations_ = 0;
  mutable std::vector<double> last_jacobian_x_, last_jacobian_;
};

// Iterations in a row after which a round ends when the same bounded parameters sit on their
// bounds after every accepted step: three steps that do not leave a bound show that it holds
// the parameter; more only creep along it.
constexpr int accepted_steps_on_bounds = 3;

// Passes each iteration on, numbered from `first` on; a later round's iteration 0 is the point
// where the round before ended, and is not passed again. With `stop_on_bounds`, ends the round
// (SOLVER_TERMINATE_SUCCESSFULLY) once the same bounded parameters have sat on their bounds
// after accepted_steps_on_bounds accepted steps in a row: y (the solver's coordinates, updated
// every iteration) holds them in their own coordinates.
//
// It also ends the round when an accepted step lowers chi^2 by less than chi2_tolerance of its
// one-sigma change (converged() says so then).
class ProgressCallback final : public ceres::IterationCallback {
 public:
  ProgressCallback(const ProgressSink& sink, std::int32_t first, const ParameterSet& set, const double* y,
                   bool stop_on_bounds, const Observations& obs)
      : sink_(sink), first_(first), set_(set), y_(y), stop_on_bounds_(stop_on_bounds), obs_(obs) {}
  ceres::CallbackReturnType operator()(const ceres::IterationSummary& s) override {
    // Ceres' cost is half the sum of the squared residuals.
    const double chi2 = 2.0 * s.cost;
    if (sink_ && (first_ == 0 || s.iteration > 0)) sink_({first_ + s.iteration, chi2, s.step_norm, s.step_is_successful});
    if (s.iteration == 0) return ceres::SOLVER_CONTINUE;
    const std::size_t m = obs_.used.size(), n = set_.free.size();
    const double unit = obs_.weighted ? 1.0 : (m > n ? chi2 / static_cast<double>(m - n) : 0.0);
    const bool flat = std::fabs(2.0 * s.cost_change) < chi2_tolerance * unit;
    flat_rejections_ = !s.step_is_successful && flat ? flat_rejections_ + 1 : 0;
    if ((s.step_is_successful && 2.0 * s.cost_change < chi2_tolerance * unit) ||
        flat_rejections_ >= flat_steps_refused) {
      converged_ = true;
      return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
    }
    if (!s.step_is_successful) return ceres::SOLVER_CONTINUE;
    if (!stop_on_bounds_) return ceres::SOLVER_CONTINUE;
    std::vector<bool> on_bound(set_.free.size());
    bool any = false;
    for (std::size_t j = 0; j < on_bound.size(); ++j) {
      const Bounds& b = set_.free[j].bounds;
      on_bound[j] = y_[j] == b.lo || y_[j] == b.hi;
      any = any || on_bound[j];
    }
    steps_on_bounds_ = any && on_bound == last_on_bound_ ? steps_on_bounds_ + 1 : (any ? 1 : 0);
    last_on_bound_ = std::move(on_bound);
    return steps_on_bounds_ >= accepted_steps_on_bounds ? ceres::SOLVER_TERMINATE_SUCCESSFULLY
                                                        : ceres::SOLVER_CONTINUE;
  }

  bool converged() const { return converged_; }

 private:
  const ProgressSink& sink_;
  std::int32_t first_;
  const ParameterSet& set_;
  const double* y_;
  bool stop_on_bounds_;
  const Observations& obs_;
  bool converged_ = false;
  int flat_rejections_ = 0;
  int steps_on_bounds_ = 0;
  std::vector<bool> last_on_bound_;
};

std::string chi2_tolerance_reason(bool weighted) {
  char text[160];
  std::snprintf(text, sizeof text, "a step lowered chi^2 by less than %g of %s", chi2_tolerance,
                weighted ? "1 (its change over one sigma)" : "the reduced chi^2 (its change over one sigma)");
  return text;
}

ceres::Solver::Options solver_options(std::int32_t max_iterations) {
  ceres::Solver::Options options;
  options.minimizer_type = ceres::TRUST_REGION;
  options.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
  options.linear_solver_type = ceres::DENSE_QR;
  options.max_num_iterations = max_iterations;
  options.function_tolerance = function_tolerance;
  options.parameter_tolerance = parameter_tolerance;
  options.gradient_tolerance = gradient_tolerance;
  // No projected line search on a step that leaves the bounds: Ceres would ask for the gradient
  // at each of its trial points, each a whole finite-difference Jacobian (2n models), and on the
  // damped H-alpha line of the SDSS star (bench/fit_against_lmfit.py) it took 144 Jacobians in
  // 19 iterations where the projected step alone takes 8 to the same point. The step is still
  // projected onto the bounds.
  options.max_num_line_search_step_size_iterations = 0;
  options.logging_type = ceres::SILENT;
  options.minimizer_progress_to_stdout = false;
  options.num_threads = 1;  // one residual block; the profiles use the threads
  return options;
}

// The bounded parameters that press on their bound at x: at it, with chi^2 falling outwards
// (d chi^2/dx_j = 2 (J^T r)_j). Nothing when the model or its Jacobian cannot be had there.
std::vector<int> pressing_on_bounds(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                                    const std::vector<double>& x, std::vector<double> J) {
  const ParameterSet& set = evaluator.parameters();
  const std::size_t n = set.free.size(), m = obs.used.size();
  std::vector<int> pressing;
  bool at_bound = false;
  for (std::size_t j = 0; j < n; ++j) at_bound = at_bound || x[j] == set.free[j].bounds.lo || x[j] == set.free[j].bounds.hi;
  if (!at_bound) return pressing;
  const PointOutcome point = evaluator.evaluate(x);
  if (!point.model) return pressing;
  if (J.empty()) J = jacobian_at(evaluator, steps, obs, x, *point.model);
  if (J.empty()) return pressing;
  std::vector<double> r(m);
  obs.residuals(point.model->MODEL, r);
  for (std::size_t j = 0; j < n; ++j) {
    double g = 0;
    for (std::size_t k = 0; k < m; ++k) g += J[k * n + j] * r[k];
    const Bounds& b = set.free[j].bounds;
    if ((x[j] == b.lo && g > 0) || (x[j] == b.hi && g < 0)) pressing.push_back(static_cast<int>(j));
  }
  return pressing;
}

}  // namespace

std::vector<double> jacobian_at(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                                const std::vector<double>& x, const PointModel& centre) {
  std::vector<double> J(obs.used.size() * x.size());
  if (!difference_jacobian(evaluator, steps, obs, x, centre, J)) J.clear();
  return J;
}

SolverOutcome solve_least_squares(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                                  const std::vector<double>& start, std::int32_t max_iterations,
                                  const ProgressSink& progress) {
  SolverOutcome outcome;
  std::vector<double> J0;
  if (const PointOutcome first = evaluator.evaluate(start); first.model) {
    J0 = jacobian_at(evaluator, steps, obs, start, *first.model);
  }
  const SolverCoordinates coordinates(evaluator.parameters(), start, J0, obs.used.size());
  std::vector<double> y = coordinates.start();
  ResidualFunction residuals(evaluator, steps, obs, coordinates);
  if (!J0.empty()) residuals.know_jacobian(start, J0);
  const ParameterSet& set = evaluator.parameters();
  const std::size_t n = set.free.size();

  // Rounds of the solver. A step that leaves the bounds is projected onto them, and a parameter
  // that presses on its bound then spoils every later step: the others' steps are computed as
  // if it moved on, and the solver creeps. So a round ends when the same parameters have sat on
  // their bounds for a few accepted steps (ProgressCallback), and the next goes on with those
  // that press on their bounds held there, until a round converges with the same set held. A
  // round that ended on the bounds but holds no new parameter is followed by one that runs to
  // its end.
  std::vector<int> held;
  bool stop_on_bounds = true;
  for (std::size_t round = 0; round <= 2 * n + 1; ++round) {
    ceres::Problem::Options problem_options;
    problem_options.cost_function_ownership = ceres::DO_NOT_TAKE_OWNERSHIP;
    ceres::Problem problem(problem_options);
    double* x = y.data();
    problem.AddResidualBlock(&residuals, nullptr, x);
    for (std::size_t j = 0; j < n; ++j) {
      const Bounds& b = set.free[j].bounds;
      if (std::isfinite(b.lo)) problem.SetParameterLowerBound(x, static_cast<int>(j), b.lo);
      if (std::isfinite(b.hi)) problem.SetParameterUpperBound(x, static_cast<int>(j), b.hi);
    }
    // Bounded parameters keep their own coordinate: holding it holds the parameter.
    if (!held.empty()) problem.SetManifold(x, new ceres::SubsetManifold(static_cast<int>(n), held));

    ceres::Solver::Options options = solver_options(max_iterations - outcome.iterations);
    options.update_state_every_iteration = true;
    ProgressCallback callback(progress, outcome.iterations, set, x, stop_on_bounds, obs);
    options.callbacks.push_back(&callback);
    const std::vector<double> before = y;
    ceres::Solver::Summary summary;
    ceres::Solve(options, &problem, &summary);
    if (round > 0 && summary.termination_type == ceres::FAILURE) {
      y = before;  // the round before ended at a usable point
      break;
    }

    const bool on_bounds = summary.termination_type == ceres::USER_SUCCESS && !callback.converged();
    outcome.x = coordinates.parameters(y);
    outcome.converged = summary.termination_type == ceres::CONVERGENCE || callback.converged();
    outcome.failed = summary.termination_type == ceres::FAILURE;
    outcome.stop_reason = callback.converged() ? chi2_tolerance_reason(obs.weighted) : summary.message;
    outcome.iterations += static_cast<std::int32_t>(summary.iterations.size()) - 1;
    outcome.accepted_steps += summary.num_successful_steps;
    outcome.rejected_steps += summary.num_unsuccessful_steps;
    if ((!outcome.converged && !on_bounds) || outcome.iterations >= max_iterations) break;
    std::vector<int> pressing =
        pressing_on_bounds(evaluator, steps, obs, outcome.x, residuals.last_jacobian_at(outcome.x));
    if (pressing.size() == n) break;
    if (pressing == held) {
      if (!on_bounds) break;
      stop_on_bounds = false;
      continue;
    }
    held = std::move(pressing);
    stop_on_bounds = true;
  }
  // The start's Jacobian, taken for the solver's coordinates, counts too.
  outcome.jacobian_evaluations = residuals.jacobian_evaluations() + (J0.empty() ? 0 : 1);
  outcome.jacobian = residuals.last_jacobian_at(outcome.x);
  return outcome;
}

}  // namespace kest::fit

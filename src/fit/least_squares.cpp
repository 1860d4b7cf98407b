#include "fit/least_squares.hpp"

#include <ceres/ceres.h>

#include <cmath>

#include "fit/difference_jacobian.hpp"
#include "fit/solver_coordinates.hpp"

namespace kest::fit {

namespace {

// Ceres' tolerances: the fit ends when a step changes chi^2 by less than 1e-10 of itself, when
// the step is shorter than 1e-10 of the parameters' length, or when the gradient vanishes. The
// model is rounded to REAL, so near the minimum a step either changes nothing (and ends the fit)
// or is refused; smaller tolerances only add refused steps.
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
    ++jacobian_evaluations_;
    std::vector<double> J = fit::jacobian_at(evaluator_, steps_, obs_, x, *point.model);
    if (J.empty()) return false;
    coordinates_.solver_jacobian(J, std::span<double>(jacobians[0], J.size()));
    last_jacobian_x_ = x;
    last_jacobian_ = std::move(J);
    return true;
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

class ProgressCallback final : public ceres::IterationCallback {
 public:
  explicit ProgressCallback(const ProgressSink& sink) : sink_(sink) {}
  ceres::CallbackReturnType operator()(const ceres::IterationSummary& s) override {
    if (sink_) {
      // Ceres' cost is half the sum of the squared residuals.
      sink_({s.iteration, 2.0 * s.cost, s.step_norm, s.step_is_successful});
    }
    return ceres::SOLVER_CONTINUE;
  }

 private:
  const ProgressSink& sink_;
};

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
  ceres::Problem::Options problem_options;
  problem_options.cost_function_ownership = ceres::DO_NOT_TAKE_OWNERSHIP;
  ceres::Problem problem(problem_options);
  double* x = y.data();
  problem.AddResidualBlock(&residuals, nullptr, x);
  const ParameterSet& set = evaluator.parameters();
  for (std::size_t j = 0; j < set.free.size(); ++j) {
    const Bounds& b = set.free[j].bounds;
    if (std::isfinite(b.lo)) problem.SetParameterLowerBound(x, static_cast<int>(j), b.lo);
    if (std::isfinite(b.hi)) problem.SetParameterUpperBound(x, static_cast<int>(j), b.hi);
  }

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
  // damped H-alpha line of the SDSS star (bench/fit_bench.cpp) it took 144 Jacobians in 19
  // iterations where the projected step alone takes 8 to the same minimum. The step is still
  // projected onto the bounds.
  options.max_num_line_search_step_size_iterations = 0;
  options.logging_type = ceres::SILENT;
  options.minimizer_progress_to_stdout = false;
  options.num_threads = 1;  // one residual block; the profiles use the threads
  ProgressCallback callback(progress);
  options.callbacks.push_back(&callback);

  ceres::Solver::Summary summary;
  ceres::Solve(options, &problem, &summary);

  outcome.x = coordinates.parameters(y);
  outcome.converged = summary.termination_type == ceres::CONVERGENCE;
  outcome.failed = summary.termination_type == ceres::FAILURE;
  outcome.stop_reason = summary.message;
  outcome.iterations = static_cast<std::int32_t>(summary.iterations.size()) - 1;
  outcome.accepted_steps = summary.num_successful_steps;
  outcome.rejected_steps = summary.num_unsuccessful_steps;
  // The start's Jacobian, taken for the solver's coordinates, counts too.
  outcome.jacobian_evaluations = residuals.jacobian_evaluations() + (J0.empty() ? 0 : 1);
  outcome.jacobian = residuals.last_jacobian_at(outcome.x);
  return outcome;
}

}  // namespace kest::fit

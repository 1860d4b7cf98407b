#pragma once
// The least-squares problem solved by Ceres Solver: Levenberg-Marquardt with the bounds of the
// free parameters. One cost function computes every residual through the engine and, when Ceres
// asks, the Jacobian by finite differences (difference_jacobian). At a trial point where main10
// would end its run the cost function says it cannot evaluate, and Ceres rejects the step and
// goes on with a smaller one. Ceres works in the coordinates of SolverCoordinates (the
// unbounded parameters decorrelated by the Jacobian at the start).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fit/difference_steps.hpp"
#include "fit/model_evaluator.hpp"
#include "fit/observations.hpp"

namespace kest::fit {

// What one iteration of the solver reports, for the progress lines.
struct IterationProgress {
  std::int32_t iteration = 0;
  double chi2 = 0;       // sum of the squared residuals at the iteration's point
  double step_norm = 0;  // length of the step tried (0 at iteration 0)
  bool step_accepted = false;
};
using ProgressSink = std::function<void(const IterationProgress&)>;

struct SolverOutcome {
  std::vector<double> x;  // the point the solver ended at
  bool converged = false;  // ended by one of its tolerances
  bool failed = false;     // ended without a usable point (the message says why)
  std::string stop_reason;
  std::int32_t iterations = 0;
  std::int32_t accepted_steps = 0, rejected_steps = 0;
  std::size_t jacobian_evaluations = 0;
  // The Jacobian at x (row-major, samples used by free parameters), empty when not evaluated.
  std::vector<double> jacobian;
};

// Solves from start (inside the bounds) for at most max_iterations iterations.
SolverOutcome solve_least_squares(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                                  const std::vector<double>& start, std::int32_t max_iterations,
                                  const ProgressSink& progress);

// The Jacobian at x whose model is centre; empty when some parameter has no derivative there.
std::vector<double> jacobian_at(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                                const std::vector<double>& x, const PointModel& centre);

}  // namespace kest::fit

#pragma once
// The fits of one request from its starts: the values of fsm.txt first, then, with restarts,
// the starts drawn inside the bounds (restarts.hpp); each start's solution with its chi^2 and
// covariance, and the distinct minima they end in.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "fit/covariance.hpp"
#include "fit/fit_report.hpp"
#include "fit/fit_request.hpp"
#include "fit/least_squares.hpp"

namespace kest::fit {

// Where one start ended, and what its solution is worth.
struct SolvedStart {
  StartResult result;
  SolverOutcome solved;
  std::optional<PointModel> model;  // at solved.x
  Covariance covariance;
};

// The values of fsm.txt of the free parameters, in the fit's coordinates.
std::vector<double> set_starts(const ParameterSet& set);

// The covariance's scale: 1 for a true chi^2, else the reduced chi^2 (NaN without degrees of
// freedom).
double covariance_scale(const Observations& obs, std::size_t n, double chi2);

// Solves from `start` (whose model exists); a failure of the solver or of the model at its end
// is the start's outcome.
SolvedStart solve_from(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                       const std::vector<double>& start, std::int32_t number, std::int32_t max_iterations,
                       const ProgressSink& progress);

using StartSink = std::function<void(const StartResult&)>;

// The fits from request.restarts starts drawn from request.seed, after the one from fsm.txt
// (`solved`, first, with its model); each start's outcome goes to `started` as it ends. Fills
// `restarts` and returns the index of the start kept: the lowest chi^2.
std::size_t restart(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                    const FitRequest& request, std::vector<SolvedStart>& solved, const StartSink& started,
                    RestartsResult& restarts);

}  // namespace kest::fit

/*
 * Builds, in the order the members are declared, the parameter set from the request, then the
 * observations that use the count of free parameters, then the evaluator. chi2_at evaluates the
 * model and sums squared residuals into the one reused buffer.
 */
#include "python/run_likelihood.hpp"

#include "fit/parameter_set.hpp"

namespace kest::python {

RunLikelihood::RunLikelihood(RunValues run, const fit::FitRequest& request)
    : run_(std::move(run)),
      parameters_(fit::check_parameters(request, run_.inputs)),
      observations_(fit::select_observations(run_.inputs, request.windows, parameters_.free.size())),
      evaluator_(run_.inputs, parameters_, request.threads),
      residuals_(observations_.used.size()) {}

RunLikelihood::Point RunLikelihood::chi2_at(std::span<const double> x) {
  Point point;
  const fit::PointOutcome outcome = evaluator_.evaluate(x);
  // With no model there is no chi2; only the fault is returned.
  if (!outcome.model) {
    point.fault = outcome.fault;
    return point;
  }
  observations_.residuals(outcome.model->MODEL, residuals_);
  double chi2 = 0;
  for (const double r : residuals_) chi2 += r * r;
  point.chi2 = chi2;
  return point;
}

Code RunLikelihood::refused_shape() const {
  const auto& applied = run_.inputs.components.applied;
  // An empty Code means no component was applied or the last was not refused.
  if (applied.empty() || applied.back().refusal == Refusal::none) return Code();
  return applied.back().settled.SHAPE;
}

}  // namespace kest::python

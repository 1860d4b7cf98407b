#pragma once
// The fit's chi^2 at points of a run's free parameters, for a log-likelihood to sample: the
// fit's checks of the parameters and the samples, its model evaluator (profiles kept by what
// they depend on, so a point that moves a few parameters recomputes only the profiles they
// reach) and its residuals, weighted by the uncertainties of the observation when it gives them.
// A point at which main10 would end its run gives the fault instead of a chi^2.
#include <optional>
#include <span>

#include "fit/model_evaluator.hpp"
#include "fit/observations.hpp"
#include "python/run_values.hpp"

namespace kest::python {

class RunLikelihood {
 public:
  // Throws CommandError as the fit does for a request the run cannot satisfy.
  RunLikelihood(RunValues run, const fit::FitRequest& request);
  RunLikelihood(const RunLikelihood&) = delete;
  RunLikelihood& operator=(const RunLikelihood&) = delete;

  struct Point {
    std::optional<double> chi2;  // sum of the squared weighted residuals over the samples used
    fit::ModelFault fault;       // when there is no chi2
  };
  // One value per free parameter, in the order of the request. Not for two threads at once.
  Point chi2_at(std::span<const double> x);

  const fit::ParameterSet& parameters() const { return parameters_; }
  const fit::Observations& observations() const { return observations_; }
  // The shape code of the record main10 refuses, if the run has one (its report names it).
  Code refused_shape() const;

 private:
  RunValues run_;
  fit::ParameterSet parameters_;
  fit::Observations observations_;
  fit::ModelEvaluator evaluator_;
  std::vector<double> residuals_;
};

}  // namespace kest::python

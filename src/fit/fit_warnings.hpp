#pragma once
// Warnings about the answer of a fit, beside those about the model and the records
// (model_warnings.hpp): a free damping ratio of a V record that ended outside the Voigt limits
// or whose bounds let it cross them; the combinations of parameters behind an undetermined
// covariance; a chi^2 that is not smooth at the solution (smoothness.hpp).
#include <optional>
#include <span>
#include <vector>

#include "fit/covariance.hpp"
#include "fit/parameter_set.hpp"
#include "fit/smoothness.hpp"
#include "fit/warning.hpp"

namespace kest::fit {

// For every free damping ratio WIDTH2 of a record that starts as V (and every one tied to a free
// one): when the record is no longer V at the fitted point (`fitted`: the components applied
// there), a warning of kind damping_outside_limits that takes the place of the record's own one
// in `warnings`; otherwise, when the bounds reach beyond VLO..VHI, one of kind damping_bounds.
// `start`: the components applied at the start.
void add_damping_warnings(const ParameterSet& set, std::span<const Component> start,
                          std::span<const Component> fitted, const VoigtLimits& limits,
                          std::vector<Warning>& warnings);

// For an undetermined covariance: the combinations of free parameters that do not change the
// model (each named by its parameters and their weights). For a determined one: the pairs of
// free parameters correlated all but completely (|r| >= 0.999), or nothing.
std::optional<Warning> covariance_warning(const Covariance& covariance, const ParameterSet& set);

// One warning per record (and one for the parameters of no record) along whose parameters
// chi^2 is not smooth, naming the cause where the record's shape at the fitted point (`fitted`:
// the components applied there) has one of its own.
std::vector<Warning> smoothness_warnings(std::span<const ParameterSmoothness> smoothness, const ParameterSet& set,
                                         std::span<const Component> fitted);

// Every warning at the fitted point x, whose model is `model`, in order: the records as
// fsm-fit.txt holds them, the damping ratios the fit moved, the V quadrature at the samples
// used, the covariance, the smoothness of chi^2 (whose models the evaluator counts).
std::vector<Warning> warnings_at_fit(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                                     std::span<const double> x, const PointModel& model,
                                     const Covariance& covariance);

}  // namespace kest::fit

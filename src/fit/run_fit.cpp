/*
 * Runs one fit from the checked request through to the report. The parameters and observations are
 * checked, the continuum basis is chosen, and the flux calibration and starting model are tested.
 * The start is then solved and, when asked, restarts are run. The solution at index kept of solved
 * feeds everything after it: residual statistics, covariance, parameter and continuum results,
 * per-component quantities, warnings and the fitted fsm text. Evaluator counts are read before and
 * after warnings_at_fit, so the checks' evaluations are reported apart from the fit's.
 */
#include "fit/run_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/fp_faults.hpp"
#include "errors/command_error.hpp"
#include "engine/constants.hpp"
#include "fit/continuum_basis.hpp"
#include "fit/covariance.hpp"
#include "fit/equivalent_width.hpp"
#include "fit/fit_starts.hpp"
#include "fit/fit_warnings.hpp"
#include "fit/fitted_fsm.hpp"
#include "fit/line_uncertainties.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::fit {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// main10 checks the flux calibration at its start with the continuum's constant term.
void check_flux_calibration(const RunInputs& in) {
  const FaultWatch watch;
  const PixelConversion check = FLUX_TO_PIXEL(in.header.flux, in.header.continuum.C0);
  // A floating-point fault raised during the conversion fails the check, as does a bad status.
  if (check.status != PixelConversion::Status::ok || watch.fault() != FpFault::none) {
    throw input_error(std::string(component_file.name) +
                        ": main10 stops at its check of the flux calibration (IPF1 = IPF2 or FREF1 = 0)");
  }
}

// Names where the starting model fails; build_model names the record when the recomposed model
// faults.
ModelFault starting_fault(const ModelEvaluator& evaluator, const std::vector<double>& x, ModelFault fault) {
  // Only a floating-point fault not yet tied to a record is traced further; any other fault is
  // returned as it is.
  if (fault.NLINE != 0 || fault.kind != ModelFault::Kind::fp_fault) return fault;
  const std::optional<ModelInputs> model_inputs = evaluator.model_inputs_at(x);
  if (!model_inputs) return fault;
  const BuiltModel built = build_model(*model_inputs);
  // The first component that was not applied names the record. The disc line is named only when
  // every component applied and the built model still faulted.
  for (std::size_t k = 0; k < built.components.size(); ++k) {
    const ComponentOutcome& c = built.components[k];
    if (c.applied()) continue;
    // Index k of the built components is matched with the k-th applied component of the inputs to
    // find its NLINE.
    const std::int32_t NLINE = evaluator.inputs().components.applied[k].NLINE;
    fault.NLINE = NLINE;
    fault.where = "record " + std::to_string(NLINE);
    fault.fp = c.fault;
    return fault;
  }
  if (built.fault != FpFault::none) {
    fault.where = "the disc line";
    fault.fp = built.fault;
  }
  return fault;
}

ParameterResult result_of(const ParameterName& name, double start, double fitted, double sigma) {
  ParameterResult p;
  p.name = name.text();
  p.start = start;
  p.fitted = fitted;
  p.start_text = fitted_value_text(name, start);
  p.fitted_text = fitted_value_text(name, fitted);
  p.sigma = sigma;
  return p;
}

ContinuumResult continuum_result(const ParameterSet& set, std::span<const double> x, const Covariance& covariance,
                                 const ContinuumCoefficients& inputs) {
  ContinuumResult r;
  r.free = std::any_of(set.free.begin(), set.free.end(), [](const FreeParameter& p) {
    return p.name.target == FitTarget::C0 || p.name.target == FitTarget::C1 || p.name.target == FitTarget::C2 ||
           p.name.target == FitTarget::C3;
  });
  // Without a free C0..C3 coefficient, the result carries only free = false.
  if (!r.free) return r;
  const CentredContinuum& c = set.centred;
  const double per_wavelength = to_double(thousandth_real);
  r.centred = c.active;
  // t_mid and t_half are divided by the thousandth constant to give the middle and half range in
  // wavelength units.
  r.middle = c.t_mid / per_wavelength;
  r.half_range = c.t_half / per_wavelength;
  const ContinuumAtMiddle at = continuum_at_middle(
      set, x, {to_double(inputs.C0), to_double(inputs.C1), to_double(inputs.C2), to_double(inputs.C3)});
  r.level = at.level;
  r.level_sigma = propagated_sigma(at.level_gradient, covariance);
  r.slope = at.slope;
  r.slope_sigma = propagated_sigma(at.slope_gradient, covariance);
  if (!c.active) return r;
  const std::size_t n = set.free.size();
  // For a centred basis, the (degree+1)^2 correlation block is copied row by row out of the n x n
  // matrix at i*n + index[b]; degree 2 gives 9 entries.
  for (int a = 0; a <= c.degree; ++a) {
    const std::size_t i = c.index[static_cast<std::size_t>(a)];
    r.names.push_back(coordinate_name(set, i));
    r.values.push_back(x[i]);
    r.sigmas.push_back(covariance.sigma[i]);
    for (int b = 0; b <= c.degree; ++b) r.correlation.push_back(covariance.correlation[i * n + c.index[static_cast<std::size_t>(b)]]);
  }
  return r;
}

}  // namespace

FitResults run_fit(const RunInputs& inputs, std::string_view fsm, const FitRequest& request,
                   const ProgressSink& progress, const StartSink& started) {
  ParameterSet set = check_parameters(request, inputs);
  const Observations obs = select_observations(inputs, request.windows, set.free.size());
  choose_continuum_basis(set, inputs.spectrum.X, obs.used, request.centred_continuum);
  check_flux_calibration(inputs);

  // The engine spreads each profile's samples over the threads asked for (every core by
  // default); nothing of the process is set.
  ModelEvaluator evaluator(inputs, set, request.threads);
  const std::vector<double> start = set_starts(set);
  {
    const PointOutcome first = evaluator.evaluate(start);
    if (!first.model) {
      // The start is evaluated before any solving, so a model that fails there is reported with
      // its record rather than as a solver failure.
      throw input_error("the starting model fails: " + starting_fault(evaluator, start, first.fault).text());
    }
  }
  const DifferenceSteps steps(inputs, set);
  std::vector<SolvedStart> solved;
  solved.push_back(solve_from(evaluator, steps, obs, start, 1, request.max_iterations, progress));
  if (solved.front().result.failed) throw work_failure(solved.front().result.failure);
  // The first start's outcome is passed on only when restarts follow it.
  if (started && request.restarts > 0) started(solved.front().result);

  FitReport report;
  const std::size_t kept =
      request.restarts > 0 ? restart(evaluator, steps, obs, request, solved, started, report.restarts) : 0;
  const SolvedStart& best = solved[kept];
  const PointModel& model = *best.model;
  const std::vector<double>& x = best.solved.x;

  const std::size_t m = obs.used.size(), n = set.free.size();
  report.samples = inputs.spectrum.X.size();
  report.samples_used = m;
  report.wavelengths = inputs.spectrum.notes.wavelengths;
  report.flux_unit = inputs.spectrum.notes.flux_unit;
  // Each window's text is kept from just after its first space. With no space, find gives npos,
  // npos + 1 wraps to 0, and the whole argument is kept.
  for (const Window& w : request.windows) report.windows.push_back(w.argument.substr(w.argument.find(' ') + 1));
  report.weighted = obs.weighted;

  std::vector<double> r(m);
  obs.residuals(model.MODEL, r);
  double sum_squares = 0;
  for (std::size_t k = 0; k < m; ++k) {
    // Dividing each residual by its weight gives the unweighted difference used for the rms.
    const double unweighted = r[k] / obs.weight[k];
    sum_squares += unweighted * unweighted;
  }
  report.chi2 = best.result.chi2;
  report.rms = m > 0 ? std::sqrt(sum_squares / static_cast<double>(m)) : NaN;
  report.degrees_of_freedom = m - n;
  // Reduced chi^2 is NaN unless samples outnumber free parameters; for example, m = 100, n = 4 and
  // chi2 = 192 give 2.
  report.reduced_chi2 = m > n ? report.chi2 / static_cast<double>(m - n) : NaN;

  // The covariance in the fit's coordinates, and of the free parameters as fsm.txt names them.
  const Covariance& covariance = best.covariance;
  // Per-parameter sigmas and correlations come from the covariance carried over to fsm.txt's
  // values, while the continuum uses the fit's own coordinates.
  const Covariance in_values = covariance_in_values(set, covariance);
  report.covariance_determined = covariance.determined;
  report.correlation = in_values.correlation;
  report.continuum = continuum_result(set, x, covariance, inputs.header.continuum);

  PointValues fitted;
  values_at(set, x, fitted);
  for (std::size_t j = 0; j < n; ++j) {
    const FreeParameter& p = set.free[j];
    ParameterResult result = result_of(p.name, p.start, fitted.free[j], in_values.sigma[j]);
    result.bounds = p.bounds;
    if (std::isfinite(p.bounds.lo) || std::isfinite(p.bounds.hi)) {
      result.bounds_text = (std::isfinite(p.bounds.lo) ? fitted_value_text(p.name, p.bounds.lo) : "") + ":" +
                           (std::isfinite(p.bounds.hi) ? fitted_value_text(p.name, p.bounds.hi) : "");
    }
    // A parameter counts as at a bound only when it equals that bound exactly.
    result.at_bound = x[j] == p.bounds.lo || x[j] == p.bounds.hi;
    report.free.push_back(result);
  }
  for (std::size_t t = 0; t < set.tied.size(); ++t) {
    const TiedParameter& tie = set.tied[t];
    ParameterResult result = result_of(tie.name, tie.start, fitted.tied[t],
                                       tie.free_index ? std::fabs(tie.factor) * in_values.sigma[*tie.free_index] : 0.0);
    result.tied_to = tie.target.text();
    result.factor = tie.factor;
    result.tie = tie.argument;
    report.tied.push_back(result);
  }

  report.iterations = best.solved.iterations;
  report.accepted_steps = best.solved.accepted_steps;
  report.rejected_steps = best.solved.rejected_steps;
  // Jacobian evaluations are summed over every start, while iterations and steps are the best
  // start's alone.
  for (const SolvedStart& s : solved) report.jacobian_evaluations += s.solved.jacobian_evaluations;
  report.converged = best.solved.converged;
  report.stop_reason = best.solved.stop_reason;

  const std::vector<ComponentQuantities> quantities =
      line_quantities_at(evaluator, steps, x, model, covariance, to_double(obs.scales.QPERF));
  for (std::size_t k = 0; k < model.components.size(); ++k) {
    const Component& c = model.components[k];
    ComponentResult result;
    result.value = quantities[k].value;
    result.sigma = quantities[k].sigma;
    for (const ComponentText& t : inputs.texts) {
      // The last text whose NLINE matches supplies the label.
      if (t.NLINE() == c.NLINE) result.label = t.label;
    }
    result.NLINE = c.NLINE;
    result.KIND = c.settled.KIND.chars[0];
    result.SHAPE = c.settled.SHAPE.chars[0];
    result.changes_model = changes_model(c.kind);
    if (model.half_widths[k]) {
      result.half_width = to_double(model.half_widths[k]->HW);
      result.half_width_converged = model.half_widths[k]->converged;
    }
    // An equivalent width is taken only for components that change the model and have a profile.
    if (result.changes_model && model.profiles[k]) {
      result.equivalent_width =
          equivalent_width(c, *model.profiles[k], inputs.spectrum.X, *model.CONT);
    }
    report.components.push_back(result);
  }

  report.model_evaluations = evaluator.counts().points;
  report.profiles_computed = evaluator.counts().profiles;
  report.warnings = warnings_at_fit(evaluator, steps, obs, x, model, covariance);
  report.check_evaluations = evaluator.counts().points - report.model_evaluations;

  FitResults results;
  results.fitted_fsm = fitted_fsm_text(fsm, set, fitted);
  results.report = std::move(report);
  return results;
}

}  // namespace kest::fit

#include "fit/run_fit.hpp"

#include <cmath>
#include <limits>

#include "engine/fp_faults.hpp"
#include "errors/command_error.hpp"
#include "fit/covariance.hpp"
#include "fit/equivalent_width.hpp"
#include "fit/fit_warnings.hpp"
#include "fit/fitted_fsm.hpp"
#include "fit/model_warnings.hpp"
#include "fit/restarts.hpp"
#include "fit/smoothness.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::fit {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// main10 checks the flux calibration at its start with the continuum's constant term.
void check_flux_calibration(const RunInputs& in) {
  const FaultWatch watch;
  const PixelConversion check = FLUX_TO_PIXEL(in.header.flux, in.header.continuum.C0);
  if (check.status != PixelConversion::Status::ok || watch.fault() != FpFault::none) {
    throw input_error(std::string(component_file.name) +
                        ": main10 stops at its check of the flux calibration (IPF1 = IPF2 or FREF1 = 0)");
  }
}

// Names where the starting model fails; build_model names the record when the recomposed model
// faults.
ModelFault starting_fault(const ModelEvaluator& evaluator, const std::vector<double>& x, ModelFault fault) {
  if (fault.NLINE != 0 || fault.kind != ModelFault::Kind::fp_fault) return fault;
  const std::optional<ModelInputs> model_inputs = evaluator.model_inputs_at(x);
  if (!model_inputs) return fault;
  const BuiltModel built = build_model(*model_inputs);
  for (std::size_t k = 0; k < built.components.size(); ++k) {
    const ComponentOutcome& c = built.components[k];
    if (c.applied()) continue;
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

std::vector<double> set_starts(const ParameterSet& set) {
  std::vector<double> start;
  for (const FreeParameter& p : set.free) start.push_back(p.start);
  return start;
}

// The free parameters as the model reads them at x.
void values_at_or_raw(const ParameterSet& set, std::span<const double> x, std::vector<double>& out) {
  PointValues values;
  if (values_at(set, x, values)) {
    out = values.free;
  } else {
    out.assign(x.begin(), x.end());
  }
}

// Every warning at the fitted point x: the records as fsm-fit.txt holds them, the damping
// ratios the fit moved, the V quadrature at the samples used, the covariance and the smoothness
// of chi^2.
std::vector<Warning> fit_warnings(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                                  std::span<const double> x, const PointModel& model, const Covariance& covariance) {
  const RunInputs& inputs = evaluator.inputs();
  const ParameterSet& set = evaluator.parameters();
  std::vector<Warning> warnings;
  if (const std::optional<std::vector<RecordText>> texts = evaluator.record_texts_at(x)) {
    warnings = record_warnings(*texts, inputs.limits);
  }
  add_damping_warnings(set, inputs.components.applied, model.components, inputs.limits, warnings);
  if (const std::optional<ModelInputs> at = evaluator.model_inputs_at(x)) {
    ModelParts parts{inputs.spectrum.X, *model.CONT, &at->disc, model.components, {}};
    for (const SharedValues& p : model.profiles) {
      parts.profiles.push_back(p ? std::span<const REAL>(*p) : std::span<const REAL>());
    }
    const std::vector<Warning> quadrature = voigt_quadrature_warnings(parts, sample_tolerances(obs, *model.CONT));
    warnings.insert(warnings.end(), quadrature.begin(), quadrature.end());
  }
  if (std::optional<Warning> w = covariance_warning(covariance, set)) warnings.push_back(std::move(*w));
  const std::vector<ParameterSmoothness> smoothness = smoothness_at(evaluator, steps, obs, x, model);
  const std::vector<Warning> rough = smoothness_warnings(smoothness, set, model.components);
  warnings.insert(warnings.end(), rough.begin(), rough.end());
  return warnings;
}

// Where one start ended, and what its solution is worth.
struct SolvedStart {
  StartResult result;
  SolverOutcome solved;
  std::optional<PointModel> model;  // at solved.x
  Covariance covariance;
};

double chi2_of(const Observations& obs, const PointModel& model) {
  std::vector<double> r(obs.used.size());
  obs.residuals(model.MODEL, r);
  double chi2 = 0;
  for (const double v : r) chi2 += v * v;
  return chi2;
}

// The covariance's scale: 1 for a true chi^2, else the reduced chi^2 (NaN without degrees of
// freedom).
double covariance_scale(const Observations& obs, std::size_t n, double chi2) {
  const std::size_t m = obs.used.size();
  if (obs.weighted) return 1.0;
  return m > n ? chi2 / static_cast<double>(m - n) : NaN;
}

// Solves from `start` (whose model exists); a failure of the solver or of the model at its end
// is the start's outcome.
SolvedStart solve_from(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                       const std::vector<double>& start, std::int32_t number, std::int32_t max_iterations,
                       const ProgressSink& progress) {
  SolvedStart s;
  s.result.start = number;
  s.solved = solve_least_squares(evaluator, steps, obs, start, max_iterations, progress);
  s.result.converged = s.solved.converged;
  s.result.iterations = s.solved.iterations;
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
  if (s.solved.jacobian.empty()) s.solved.jacobian = jacobian_at(evaluator, steps, obs, s.solved.x, *s.model);
  s.result.chi2 = chi2_of(obs, *s.model);
  const std::size_t m = obs.used.size(), n = s.solved.x.size();
  s.covariance = s.solved.jacobian.empty()
                     ? covariance_of({}, m, n, NaN)
                     : covariance_of(s.solved.jacobian, m, n, covariance_scale(obs, n, s.result.chi2));
  return s;
}

// The fits from the drawn starts, after the one from fsm.txt (`solved`, first); each start's
// outcome goes to `started` as it ends. Fills the report's restarts and returns the index of the
// start kept: the lowest chi^2.
std::size_t restart(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                    const FitRequest& request, std::vector<SolvedStart>& solved, const StartSink& started,
                    RestartsResult& restarts) {
  const ParameterSet& set = evaluator.parameters();
  const std::vector<double>& start = set_starts(set);
  const std::size_t n = set.free.size();
  const PointModel& first = *solved.front().model;
  std::vector<double> magnitude(n);
  for (std::size_t j = 0; j < n; ++j) magnitude[j] = steps.magnitude(j, start, first);
  const std::vector<std::vector<double>> drawn =
      draw_starts(set, start, magnitude, request.restarts, request.seed);
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    const auto number = static_cast<std::int32_t>(k + 2);
    if (const PointOutcome at = evaluator.evaluate(drawn[k]); !at.model) {
      SolvedStart failed;
      failed.result.start = number;
      failed.result.failed = true;
      failed.result.failure = "the starting model fails: " + at.fault.text();
      solved.push_back(std::move(failed));
    } else {
      solved.push_back(solve_from(evaluator, steps, obs, drawn[k], number, request.max_iterations, {}));
    }
    if (started) started(solved.back().result);
  }

  std::vector<Solution> solutions;
  std::vector<std::size_t> of_solution;  // the start of each solution
  for (std::size_t k = 0; k < solved.size(); ++k) {
    if (solved[k].result.failed) continue;
    solutions.push_back({solved[k].solved.x, solved[k].result.chi2, solved[k].covariance.sigma});
    of_solution.push_back(k);
  }
  // The tolerance of a parameter without uncertainties: its finite-difference step at the start.
  std::vector<double> tolerance(n);
  for (std::size_t j = 0; j < n; ++j) tolerance[j] = steps.step(j, start, first);
  const double chi2_unit = covariance_scale(obs, n, solved.front().result.chi2);
  const std::vector<std::size_t> minimum =
      group_minima(solutions, std::isfinite(chi2_unit) ? chi2_unit : 1.0, tolerance);

  restarts.restarts = request.restarts;
  restarts.seed = request.seed;
  std::size_t kept = 0;
  for (std::size_t s = 0; s < solutions.size(); ++s) {
    const std::size_t k = of_solution[s];
    solved[k].result.minimum = minimum[s];
    if (restarts.minima.size() <= minimum[s]) restarts.minima.resize(minimum[s] + 1);
    MinimumResult& found = restarts.minima[minimum[s]];
    ++found.starts;
    if (found.starts == 1 || solutions[s].chi2 < found.chi2) {
      found.chi2 = solutions[s].chi2;
      found.first_start = solved[k].result.start;
      values_at_or_raw(set, solutions[s].x, found.fitted);
    }
    if (solutions[s].chi2 < solved[kept].result.chi2) kept = k;
  }
  for (const SolvedStart& s : solved) restarts.starts.push_back(s.result);
  restarts.kept = solved[kept].result.start;
  return kept;
}

}  // namespace

FitResults run_fit(const RunInputs& inputs, std::string_view fsm, const FitRequest& request,
                   const ProgressSink& progress, const StartSink& started) {
  const ParameterSet set = check_parameters(request, inputs);
  const Observations obs = select_observations(inputs, request.windows, set.free.size());
  check_flux_calibration(inputs);

  // The engine spreads each profile's samples over the threads asked for (every core by
  // default); nothing of the process is set.
  ModelEvaluator evaluator(inputs, set, request.threads);
  const std::vector<double> start = set_starts(set);
  {
    const PointOutcome first = evaluator.evaluate(start);
    if (!first.model) {
      throw input_error("the starting model fails: " + starting_fault(evaluator, start, first.fault).text());
    }
  }
  const DifferenceSteps steps(inputs, set);
  std::vector<SolvedStart> solved;
  solved.push_back(solve_from(evaluator, steps, obs, start, 1, request.max_iterations, progress));
  if (solved.front().result.failed) throw work_failure(solved.front().result.failure);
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
  for (const Window& w : request.windows) report.windows.push_back(w.argument.substr(w.argument.find(' ') + 1));
  report.weighted = obs.weighted;

  std::vector<double> r(m);
  obs.residuals(model.MODEL, r);
  double sum_squares = 0;
  for (std::size_t k = 0; k < m; ++k) {
    const double unweighted = r[k] / obs.weight[k];
    sum_squares += unweighted * unweighted;
  }
  report.chi2 = best.result.chi2;
  report.rms = m > 0 ? std::sqrt(sum_squares / static_cast<double>(m)) : NaN;
  report.degrees_of_freedom = m - n;
  report.reduced_chi2 = m > n ? report.chi2 / static_cast<double>(m - n) : NaN;

  const Covariance& covariance = best.covariance;
  report.covariance_determined = covariance.determined;
  report.correlation = covariance.correlation;

  PointValues fitted;
  values_at(set, x, fitted);
  for (std::size_t j = 0; j < n; ++j) {
    const FreeParameter& p = set.free[j];
    ParameterResult result = result_of(p.name, p.start, fitted.free[j], covariance.sigma[j]);
    result.bounds = p.bounds;
    if (std::isfinite(p.bounds.lo) || std::isfinite(p.bounds.hi)) {
      result.bounds_text = (std::isfinite(p.bounds.lo) ? fitted_value_text(p.name, p.bounds.lo) : "") + ":" +
                           (std::isfinite(p.bounds.hi) ? fitted_value_text(p.name, p.bounds.hi) : "");
    }
    result.at_bound = x[j] == p.bounds.lo || x[j] == p.bounds.hi;
    report.free.push_back(result);
  }
  for (std::size_t t = 0; t < set.tied.size(); ++t) {
    const TiedParameter& tie = set.tied[t];
    ParameterResult result =
        result_of(tie.name, tie.start, fitted.tied[t], tie.free_index ? covariance.sigma[*tie.free_index] : 0.0);
    result.tied_to = tie.target.text();
    report.tied.push_back(result);
  }

  report.iterations = best.solved.iterations;
  report.accepted_steps = best.solved.accepted_steps;
  report.rejected_steps = best.solved.rejected_steps;
  for (const SolvedStart& s : solved) report.jacobian_evaluations += s.solved.jacobian_evaluations;
  report.converged = best.solved.converged;
  report.stop_reason = best.solved.stop_reason;

  for (std::size_t k = 0; k < model.components.size(); ++k) {
    const Component& c = model.components[k];
    ComponentResult result;
    result.NLINE = c.NLINE;
    result.KIND = c.settled.KIND.chars[0];
    result.SHAPE = c.settled.SHAPE.chars[0];
    result.changes_model = changes_model(c.kind);
    if (model.half_widths[k]) {
      result.half_width = to_double(model.half_widths[k]->HW);
      result.half_width_converged = model.half_widths[k]->converged;
    }
    if (result.changes_model && model.profiles[k]) {
      result.equivalent_width =
          equivalent_width(c, *model.profiles[k], inputs.spectrum.X, *model.CONT);
    }
    report.components.push_back(result);
  }

  report.model_evaluations = evaluator.counts().points;
  report.profiles_computed = evaluator.counts().profiles;
  report.warnings = fit_warnings(evaluator, steps, obs, x, model, covariance);
  report.check_evaluations = evaluator.counts().points - report.model_evaluations;

  FitResults results;
  results.fitted_fsm = fitted_fsm_text(fsm, set, fitted);
  results.report = std::move(report);
  return results;
}

}  // namespace kest::fit

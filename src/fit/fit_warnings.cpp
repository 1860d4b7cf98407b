/*
 * Builds the warnings given with a fitted point. warnings_at_fit gathers them in this order: the
 * warnings of the fitted record texts, then those about Voigt damping ratios the fit moves, then
 * the Voigt quadrature checks, one covariance warning, and one roughness warning per record. Each
 * warning built here carries the record that all its parameters belong to. It carries 0 when they
 * span several records or include the continuum. Its message names the parameters, the cause and
 * what to change. The helpers at the top turn numbers, bounds and parameter combinations into text
 * for these messages.
 */
#include "fit/fit_warnings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "fit/continuum_basis.hpp"
#include "fit/fitted_fsm.hpp"
#include "fit/model_warnings.hpp"
#include "record_io/read_back_text.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::fit {

namespace {

// Weights of a degenerate combination below this are left out of its description: they change
// its direction by less than a degree.
constexpr double least_weight_shown = 0.01;

// Two free parameters correlated by this much or more are all but degenerate: the data fix
// little more than one combination of them, each one's sigma is at least 1/sqrt(1 - r^2) = 22
// times what it would be with the other held, and it measures the spread along the combination,
// not the parameter. The report prints correlations to three decimals; from here they read
// +-0.999 or +-1.000.
constexpr double degenerate_correlation = 0.999;

// %.*g keeps `digits` significant digits: number(0.000123456) gives 0.000123, and number(12345)
// gives 1.23e+04.
std::string number(double v, int digits = 3) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", digits, v);
  return text;
}

// A fraction as a percentage: whole above 10 %, two digits below.
std::string percent(double fraction) {
  // A fraction of 0.1234 gives 12.34, rounded to "12 %"; 0.0456 gives 4.56, shown as "4.6 %".
  const double p = 100 * fraction;
  return (p >= 10 ? number(std::round(p), 6) : number(p, 2)) + " %";
}

std::string record_name(std::int32_t NLINE) { return "record " + std::to_string(NLINE); }

// Returns the first component with that record number, or nullptr; callers skip or leave out a
// record that is missing.
const Component* component_of(std::span<const Component> components, std::int32_t NLINE) {
  for (const Component& c : components) {
    if (c.NLINE == NLINE) return &c;
  }
  return nullptr;
}

// A damping ratio the fit moves: its name, the record, and the bounds it moves within.
struct MovingDamping {
  ParameterName name;
  std::string shown;  // "1.WIDTH2", or "2.WIDTH2 (tied to 1.WIDTH2)"
  Bounds bounds;
  ParameterName bounded;  // the free parameter whose bounds they are
};

// Free WIDTH2 parameters come first, then tied ones whose chain ends at a free parameter. A tied
// damping ratio carries the bounds of that free parameter, and its remedy names it.
std::vector<MovingDamping> moving_dampings(const ParameterSet& set) {
  std::vector<MovingDamping> out;
  const auto is_damping = [](const ParameterName& n) {
    return n.target == FitTarget::component && n.field == ComponentField::WIDTH2;
  };
  for (const FreeParameter& p : set.free) {
    if (is_damping(p.name)) out.push_back({p.name, p.name.text(), p.bounds, p.name});
  }
  for (const TiedParameter& t : set.tied) {
    if (!is_damping(t.name) || !t.free_index) continue;
    const FreeParameter& target = set.free[*t.free_index];
    out.push_back({t.name, t.name.text() + " (tied to " + target.name.text() + ")", target.bounds, target.name});
  }
  return out;
}

// A REAL as the shortest text that reads back as it.
std::string real_text(double v) { return std::isfinite(v) ? read_back_text(to_real(v)) : number(v); }

std::string limits_text(const VoigtLimits& limits) {
  return real_text(to_double(limits.VLO)) + ":" + real_text(to_double(limits.VHI));
}

std::string remedy(const MovingDamping& d, const VoigtLimits& limits) {
  return "bound it within the limits (--free " + d.bounded.text() + "=" + limits_text(limits) +
         ") or change the shape of " + record_name(d.name.NLINE) +
         " from V to F (the exact Voigt profile, at any damping ratio)";
}

std::string bounds_text(const Bounds& b) {
  // An infinite side is left empty: lo = -inf and hi = 2 give ":2".
  if (!std::isfinite(b.lo) && !std::isfinite(b.hi)) return "none";
  return (std::isfinite(b.lo) ? real_text(b.lo) : "") + ":" + (std::isfinite(b.hi) ? real_text(b.hi) : "");
}

// "0.71 1.WIDTH2 - 0.7 C0": the weights in order of size.
std::string combination_text(const std::vector<double>& weights, const ParameterSet& set) {
  std::vector<std::size_t> order;
  for (std::size_t j = 0; j < weights.size(); ++j) {
    // Weights below least_weight_shown are left out, and the rest are sorted by size, equal sizes
    // keeping parameter order. Weights 0.7, -0.71 and 0.005 on coordinates a, b and c give "-0.71
    // b + 0.7 a". If no weight reaches the threshold, the text is empty.
    if (std::fabs(weights[j]) >= least_weight_shown) order.push_back(j);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return std::fabs(weights[a]) > std::fabs(weights[b]); });
  if (order.size() == 1) return coordinate_name(set, order[0]) + " alone";
  std::string text;
  for (const std::size_t j : order) {
    const double w = weights[j];
    text += text.empty() ? (w < 0 ? "-" : "") : (w < 0 ? " - " : " + ");
    text += number(std::fabs(w), 2) + " " + coordinate_name(set, j);
  }
  return text;
}

// The one record that every parameter of the list belongs to, or 0.
std::int32_t common_record(const std::vector<std::size_t>& parameters, const ParameterSet& set) {
  // -1 marks that no parameter has been seen yet. Parameters not of a component count as record 0,
  // so mixing them with a record, or mixing two records, gives 0, as does an empty list.
  std::int32_t record = -1;
  for (const std::size_t j : parameters) {
    const ParameterName& name = set.free[j].name;
    const std::int32_t r = name.target == FitTarget::component ? name.NLINE : 0;
    if (record == -1) record = r;
    if (record != r) return 0;
  }
  return record < 0 ? 0 : record;
}

// For a determined covariance: the pairs of free parameters correlated by degenerate_correlation
// or more.
std::optional<Warning> correlation_warning(const Covariance& covariance, const ParameterSet& set) {
  const std::size_t n = covariance.sigma.size();
  std::vector<std::size_t> involved;
  std::string pairs;
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = a + 1; b < n; ++b) {
      // The correlation is n x n and row-major; only pairs above the diagonal are read, so each
      // pair is named once.
      const double r = covariance.correlation[a * n + b];
      // The test is negated so that a NaN correlation is skipped rather than reported.
      if (!(std::fabs(r) >= degenerate_correlation)) continue;
      char shown[16];
      std::snprintf(shown, sizeof shown, "%.3f", r);
      pairs += (pairs.empty() ? "" : ", ") + coordinate_name(set, a) + " and " + coordinate_name(set, b) + " (" +
               shown + ")";
      // Both members of each pair go into `involved`, so the record prefix is given only when
      // every named parameter belongs to one record.
      involved.insert(involved.end(), {a, b});
    }
  }
  if (pairs.empty()) return std::nullopt;
  const std::int32_t record = common_record(involved, set);
  return Warning{WarningKind::near_degenerate, record,
                 (record != 0 ? record_name(record) + ": " : std::string()) +
                     "the data hardly tell apart " + pairs +
                     ": their sigmas measure the spread along the combination the data fix, not each "
                     "parameter; fix, bound or tie one of each pair"};
}

}  // namespace

void add_damping_warnings(const ParameterSet& set, std::span<const Component> start,
                          std::span<const Component> fitted, const VoigtLimits& limits,
                          std::vector<Warning>& warnings) {
  for (const MovingDamping& d : moving_dampings(set)) {
    const std::int32_t N = d.name.NLINE;
    // Only records that were Voigt in the starting components are checked; a record absent from
    // either list is skipped.
    const Component* before = component_of(start, N);
    const Component* after = component_of(fitted, N);
    if (before == nullptr || after == nullptr || before->shape != Shape::voigt) continue;
    // After the fit the record is no longer applied as Voigt, so the damping ratio crossed a
    // limit: Gauss means below VLO, and any other shape is taken as above VHI.
    if (after->shape != Shape::voigt) {
      const bool below = after->shape == Shape::gauss;
      Warning w{WarningKind::damping_outside_limits, N,
                record_name(N) + ": " + d.shown + " ended at " +
                    fitted_value_text(d.name, to_double(after->settled.WIDTH2)) + ", " +
                    (below ? "below VLO = " + real_text(to_double(limits.VLO))
                           : "above VHI = " + real_text(to_double(limits.VHI))) +
                    " of " + voigt_limits_file.name + ": main10 applies the record as " +
                    (below ? "a Gauss (G)" : "a Lorentz (L)") +
                    ", where WIDTH2 has no effect and its uncertainty is undetermined; " + remedy(d, limits)};
      // A damping_outside_limits warning already in the list for this record is replaced, so the
      // record keeps only one such warning.
      const auto own = std::find_if(warnings.begin(), warnings.end(), [&](const Warning& x) {
        return x.kind == WarningKind::damping_outside_limits && x.record == N;
      });
      if (own != warnings.end()) {
        *own = std::move(w);
      } else {
        warnings.push_back(std::move(w));
      }
      // The bounds check is skipped for a record already outside the limits.
      continue;
    }
    // An unbounded side counts as reaching beyond the limits: -inf lies below any VLO, and +inf
    // above any VHI.
    if (d.bounds.lo < to_double(limits.VLO) || d.bounds.hi > to_double(limits.VHI)) {
      warnings.push_back({WarningKind::damping_bounds, N,
                          record_name(N) + ": the bounds of " + d.shown + " (" + bounds_text(d.bounds) +
                              ") reach beyond the Voigt limits " + limits_text(limits) + " of " +
                              voigt_limits_file.name +
                              ": where the damping ratio crosses one, main10 applies the record as G or L and "
                              "chi^2 jumps; " +
                              remedy(d, limits)});
    }
  }
}

std::optional<Warning> covariance_warning(const Covariance& covariance, const ParameterSet& set) {
  // A determined covariance gets only the correlation check; an undetermined one with no
  // null-space directions gets a message with no record.
  if (covariance.determined) return correlation_warning(covariance, set);
  if (covariance.null_space.empty()) {
    return Warning{WarningKind::undetermined_covariance, 0,
                   "the uncertainties are undetermined: the model has no usable derivative at the fitted point"};
  }
  std::vector<std::size_t> involved;
  std::string combinations;
  for (const std::vector<double>& direction : covariance.null_space) {
    combinations += (combinations.empty() ? "" : "; along ") + combination_text(direction, set);
    for (std::size_t j = 0; j < direction.size(); ++j) {
      // `involved` uses the same threshold as combination_text, so the record prefix matches the
      // parameters the message names.
      if (std::fabs(direction[j]) >= least_weight_shown) involved.push_back(j);
    }
  }
  const std::int32_t record = common_record(involved, set);
  return Warning{WarningKind::undetermined_covariance, record,
                 (record != 0 ? record_name(record) + ": " : std::string()) +
                     "the uncertainties are undetermined (J^T J is singular): the model does not change along " +
                     combinations +
                     " (weights of the parameters each scaled to its effect on the model); fix, bound or tie "
                     "one of them"};
}

// What makes a record's profile change below the step, by its shape at the fitted point.
std::string roughness_cause(Shape shape) {
  // Only V and R have a cause to name; every other shape, none included, adds nothing.
  switch (shape) {
    case Shape::voigt: return " (the quadrature of the shape V; the shape F is smooth)";
    case Shape::rotation:
      return " (the edge of the rotation profile R, which falls to zero with an infinite slope; the shapes M "
             "and D have smooth edges)";
    case Shape::gauss:
    case Shape::lorentz:
    case Shape::rotation_gauss:
    case Shape::exact_voigt:
    case Shape::limb_darkened:
    case Shape::none: break;
  }
  return "";
}

std::vector<Warning> smoothness_warnings(std::span<const ParameterSmoothness> smoothness, const ParameterSet& set,
                                         std::span<const Component> fitted) {
  std::vector<Warning> out;
  for (const ParameterSmoothness& s : smoothness) {
    if (!s.rough()) continue;
    const ParameterName& name = set.free[s.parameter].name;
    // Parameters that are not of a component are gathered under record 0.
    const std::int32_t record = name.target == FitTarget::component ? name.NLINE : 0;
    const std::string along = coordinate_name(set, s.parameter) + " (its derivatives at the steps " + number(s.step) + " and " +
                              number(2 * s.step) + " differ by " + percent(s.disagreement) +
                              ", a smooth model's by at most " + percent(s.expected) + ")";
    // There is one warning per record: each later rough parameter of the same record is appended
    // to that warning's message.
    auto same = std::find_if(out.begin(), out.end(), [&](const Warning& w) { return w.record == record; });
    if (same == out.end()) {
      out.push_back({WarningKind::rough_chi2, record, along});
    } else {
      same->message += ", " + along;
    }
  }
  // Each message is finished in a second pass, once every parameter of its record has been joined.
  // A cause is added only when a fitted component has that record number.
  for (Warning& w : out) {
    const Component* c = component_of(fitted, w.record);
    w.message = (w.record != 0 ? record_name(w.record) + ": " : std::string()) +
                "chi^2 is not smooth at the solution along " + w.message +
                (c != nullptr ? roughness_cause(c->shape) : std::string()) +
                ": the uncertainties describe chi^2 only on the scale of the step, not over their 1-sigma range, "
                "and the fit may have stopped in one of many local minima (--restarts looks for others)";
  }
  return out;
}

std::vector<Warning> warnings_at_fit(ModelEvaluator& evaluator, const DifferenceSteps& steps, const Observations& obs,
                                  std::span<const double> x, const PointModel& model, const Covariance& covariance) {
  const RunInputs& inputs = evaluator.inputs();
  const ParameterSet& set = evaluator.parameters();
  std::vector<Warning> warnings;
  // Without record texts at x, the record warnings are skipped and the list starts empty.
  if (const std::optional<std::vector<RecordText>> texts = evaluator.record_texts_at(x)) {
    warnings = record_warnings(*texts, inputs.limits);
  }
  // Runs after record_warnings because it may replace a damping_outside_limits warning already in
  // the list for the same record.
  add_damping_warnings(set, inputs.components.applied, model.components, inputs.limits, warnings);
  if (const std::optional<ModelInputs> at = evaluator.model_inputs_at(x)) {
    ModelParts parts{inputs.spectrum.X, *model.CONT, &at->disc, model.components, {}};
    for (const SharedValues& p : model.profiles) {
      // An empty SharedValues becomes an empty span, so there is one span for each entry of
      // model.profiles.
      parts.profiles.push_back(p ? std::span<const REAL>(*p) : std::span<const REAL>());
    }
    const std::vector<Warning> quadrature = voigt_quadrature_warnings(parts, sample_tolerances(obs, *model.CONT));
    warnings.insert(warnings.end(), quadrature.begin(), quadrature.end());
  }
  if (std::optional<Warning> w = covariance_warning(covariance, set)) warnings.push_back(std::move(*w));
  // The roughness check comes last; for each free parameter it compares the derivatives at one
  // step and at twice that step.
  const std::vector<ParameterSmoothness> smoothness = smoothness_at(evaluator, steps, obs, x, model);
  const std::vector<Warning> rough = smoothness_warnings(smoothness, set, model.components);
  warnings.insert(warnings.end(), rough.begin(), rough.end());
  return warnings;
}

}  // namespace kest::fit

/*
 * Builds warnings about a run's records and about its Voigt quadrature. record_warnings walks the
 * record texts through ComponentSequence and reports kind letters applied as plain emission,
 * negative widths whose sign is dropped, and V records that the limits turn into G or L.
 * model_warnings then builds the model at the starting values. For each V component that changes
 * the model, it compares that model with one where the profile is replaced by the exact Voigt
 * profile. Departures are measured per sample against tolerances from sample_tolerances, and a
 * fault along the way returns the warnings found so far.
 */
#include "fit/model_warnings.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/continuum.hpp"
#include "engine/profiles/exact_voigt.hpp"
#include "errors/command_error.hpp"
#include "record_io/read_back_text.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::fit {

namespace {

// Without uncertainties, a departure of 1e-3 of the continuum is taken as what the observation
// can tell: half the sigma of a spectrum whose signal-to-noise ratio is 500.
constexpr double continuum_tolerance = 1e-3;
// With uncertainties, half a sigma (model_warnings.hpp says why).
constexpr double sigma_tolerance = 0.5;

// Formats with `digits` significant digits in %g style; for example, number(0.0012345) gives
// 0.00123.
std::string number(double v, int digits = 3) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", digits, v);
  return text;
}

// A field's value as the shortest text that reads back as it.
std::string real_text(REAL v) { return std::isfinite(v) ? read_back_text(v) : number(to_double(v)); }

std::string record_name(std::int32_t NLINE) { return "record " + std::to_string(NLINE); }

// The kind code with blanks trimmed, in single quotes.
std::string letter(const Code& code) {
  std::string text(1, '\'');
  text += trim_blanks(code.view());
  text += '\'';
  return text;
}

// The kinds main10 knows, and what a record of the same letter in lower case does otherwise.
struct KnownKind {
  // upper is the letter main10 knows; otherwise is the clause telling what its lower-case form
  // does instead.
  char upper;
  const char* otherwise;
};
// Only the lower-case forms of these five letters get the specific advice; any other letter gets
// the general sentence alone.
constexpr KnownKind known_kinds[] = {
    {'A', "is not an absorption"},
    {'E', "does not set the half-depth level PHALF as E does"},
    {'S', "changes the model, as S would not"},
    {'I', "is not skipped"},
    {'W', "does not end the list: the records after it are read"},
};

Warning kind_warning(const Component& c) {
  // Only the first character of KIND is compared.
  const char written = c.settled.KIND.chars[0];
  const std::string what = record_name(c.NLINE) + ": kind " + letter(c.settled.KIND);
  const std::string applied = "main10 applies a record of any kind but A, E, S, I, W (compared in upper case) as an "
                              "emission that leaves the half-depth level PHALF as it was";
  for (const KnownKind& k : known_kinds) {
    // k.upper - 'A' + 'a' is the ASCII lower case; for example, 'E' gives 'e'.
    if (written == k.upper - 'A' + 'a') {
      return {WarningKind::kind_letter, c.NLINE,
              what + " " + k.otherwise + ": " + applied + "; write '" + std::string(1, k.upper) + "'"};
    }
  }
  return {WarningKind::kind_letter, c.NLINE, what + ": " + applied};
}

// Whether main10 drops the sign of a field of a record of this (applied) shape: every width of
// a Gaussian sigma is squared, R squares the distance over its half width, D and F take the
// magnitudes. M stops the run on a negative width (a negative integrand or a fault).
bool drops_sign(Shape shape, ComponentField field) {
  switch (shape) {
    case Shape::gauss:
    case Shape::lorentz:
    case Shape::rotation: return field == ComponentField::WIDTH;
    case Shape::voigt:  // the Voigt integral of -a is that of a (t -> -t)
    case Shape::exact_voigt:
    case Shape::limb_darkened: return field == ComponentField::WIDTH || field == ComponentField::WIDTH2;
    case Shape::rotation_gauss:
    // These shapes keep the sign, so they never give a negative-width warning.
    case Shape::none: return false;
  }
  return false;
}

void add_negative_widths(const RecordText& text, const Component& c, std::vector<Warning>& out) {
  for (const ComponentField field : {ComponentField::WIDTH, ComponentField::WIDTH2}) {
    // Only fields this record's text holds are checked; a field it does not write gives no warning
    // here.
    if (!text.held[static_cast<std::size_t>(field)]) continue;
    const REAL v = *numeric_field(text.values, field);
    // !(v < 0) also passes over NaN and -0.0f, which are not below zero.
    if (!(v < 0.0f) || !drops_sign(c.shape, field)) continue;
    const char* name = field == ComponentField::WIDTH ? "WIDTH" : "WIDTH2";
    out.push_back({WarningKind::negative_width, c.NLINE,
                   record_name(c.NLINE) + ": " + name + " " + real_text(v) +
                       " is negative: main10 drops its sign and applies " + real_text(-v) +
                       "; write it without the sign"});
  }
}

// Called only for a record read as V that was applied with another shape. Gauss means below VLO;
// any other shape is taken as above VHI.
Warning damping_warning(const Component& c, const VoigtLimits& limits) {
  const bool below = c.shape == Shape::gauss;
  return {WarningKind::damping_outside_limits, c.NLINE,
          record_name(c.NLINE) + ": the damping ratio WIDTH2 = " + real_text(c.settled.WIDTH2) + " lies " +
              (below ? "below VLO = " + real_text(limits.VLO) : "above VHI = " + real_text(limits.VHI)) +
              " of " + voigt_limits_file.name + ": main10 applies the V record as " +
              (below ? "a Gauss (G)" : "a Lorentz (L)") +
              " of sigma WIDTH, and WIDTH2 has no effect; the shape F computes the exact Voigt profile at any " +
              "damping ratio"};
}

// The model of the parts, with the profile of component `replaced` taken from `profile` when
// given. Nothing when the model faults.
std::optional<std::vector<REAL>> recomposed(const ModelParts& model, std::size_t replaced,
                                            std::span<const REAL> profile) {
  // A copy of the spans, so the caller's parts are unchanged. An index of profiles.size(), as
  // voigt_quadrature_warnings passes, replaces nothing.
  std::vector<std::span<const REAL>> profiles = model.profiles;
  if (replaced < profiles.size()) profiles[replaced] = profile;
  const FaultWatch watch;
  FpFault fault = FpFault::none;
  std::vector<REAL> MODEL = recompose_model(model.X, model.CONT, *model.disc, model.components, profiles, fault);
  // A fault reported by the recomposition or caught by the watch gives nothing.
  if (fault != FpFault::none || watch.fault() != FpFault::none) return std::nullopt;
  return MODEL;
}

std::optional<Warning> quadrature_warning(const ModelParts& model, std::size_t k, std::span<const REAL> MODEL,
                                          const SampleTolerances& samples) {
  const Component& c = model.components[k];
  std::vector<REAL> exact(model.X.size());
  {
    const FaultWatch watch;
    // The exact profile uses the same WIDTH, WIDTH2 and centre on a single thread; a fault there
    // drops the warning for this component.
    exact_voigt_profile(c.settled.WIDTH, c.settled.WIDTH2, model.X, line_centre(c.settled), exact, SampleThreads{1});
    if (watch.fault() != FpFault::none) return std::nullopt;
  }
  const std::optional<std::vector<REAL>> with_exact = recomposed(model, k, exact);
  if (!with_exact) return std::nullopt;
  // worst is the largest |departure / tolerance| and sum_squares the sum of the squared ratios.
  // Ratios 0.6 and 0.8 give a root-sum-square of exactly 1 and no warning; ratios 0.8 and 0.8 give
  // about 1.13 and a warning.
  double worst = 0, worst_departure = 0, sum_squares = 0;
  std::size_t worst_sample = 0;
  for (std::size_t q = 0; q < samples.used.size(); ++q) {
    const std::size_t i = samples.used[q];
    const double departure = to_double(MODEL[i]) - to_double((*with_exact)[i]);
    const double ratio = departure / samples.tolerance[q];
    sum_squares += ratio * ratio;
    if (std::fabs(ratio) > worst) {
      worst = std::fabs(ratio);
      worst_departure = departure;
      worst_sample = i;
    }
  }
  const double root_sum_square = std::sqrt(sum_squares);
  // A NaN ratio makes the root-sum-square NaN, and then only worst can trigger the warning.
  if (!(worst > 1.0) && !(root_sum_square > 1.0)) return std::nullopt;

  // In sigma when the tolerances are half sigmas; otherwise as a fraction of the continuum.
  const double unit = samples.from_uncertainties ? sigma_tolerance : continuum_tolerance;
  // The ratios count tolerances, and unit turns them back into the scale. With uncertainties a
  // ratio of 3 is 1.5 sigma; without them it is 0.003 of the continuum.
  const std::string scale = samples.from_uncertainties ? " sigma" : " of the continuum";
  std::string message = record_name(c.NLINE) +
                        ": the quadrature of the shape V departs from the exact Voigt profile (same sigma, " +
                        "damping ratio and centre) by up to " + number(std::fabs(worst_departure)) +
                        " in model flux at " + number(to_double(model.X[worst_sample]), 7) + " (" +
                        number(worst * unit, 2) + scale + " there) and by " + number(root_sum_square * unit, 2) +
                        scale + " in root-sum-square over the " + std::to_string(samples.used.size()) +
                        " samples used";
  if (samples.from_uncertainties) {
    message += ", enough to move fitted values by up to " + number(root_sum_square * unit, 2) +
               " sigma and to make chi^2 rough";
  } else {
    message += " (FDftn.txt gives no uncertainties: 0.001 of the continuum stands for what the observation can "
               "tell)";
  }
  message += "; the shape F computes the exact profile from the same fields: change the shape of " +
             record_name(c.NLINE) + " from V to F";
  return Warning{WarningKind::voigt_quadrature, c.NLINE, message};
}

}  // namespace

std::string_view warning_kind_name(WarningKind kind) {
  switch (kind) {
    case WarningKind::voigt_quadrature: return "voigt_quadrature";
    case WarningKind::kind_letter: return "kind_letter";
    case WarningKind::negative_width: return "negative_width";
    case WarningKind::damping_outside_limits: return "damping_outside_limits";
    case WarningKind::damping_bounds: return "damping_bounds";
    case WarningKind::undetermined_covariance: return "undetermined_covariance";
    case WarningKind::near_degenerate: return "near_degenerate";
    case WarningKind::rough_chi2: return "rough_chi2";
  }
  // Reached only for a kind outside the listed enumerators.
  return "";
}

// One tolerance per usable sample: sigma_tolerance / weight[k] when weighted (weight 20 gives
// 0.025), otherwise 0.001 of |CONT[i]| (continuum 1.2 gives 0.0012). Samples whose tolerance is
// not positive or not finite are dropped, so used and tolerance stay parallel and may be shorter
// than obs.used.
SampleTolerances sample_tolerances(const Observations& obs, std::span<const REAL> CONT) {
  SampleTolerances samples;
  samples.from_uncertainties = obs.weighted;
  for (std::size_t k = 0; k < obs.used.size(); ++k) {
    const std::size_t i = obs.used[k];
    const double tolerance = obs.weighted ? sigma_tolerance / obs.weight[k]
                                          : continuum_tolerance * std::fabs(to_double(CONT[i]));
    if (!(tolerance > 0) || !std::isfinite(tolerance)) continue;
    samples.used.push_back(i);
    samples.tolerance.push_back(tolerance);
  }
  return samples;
}

std::vector<Warning> record_warnings(std::span<const RecordText> texts, const VoigtLimits& limits) {
  std::vector<Warning> out;
  ComponentSequence sequence(limits);
  for (const RecordText& text : texts) {
    take_held_fields(text.values, text.held, sequence.record());
    // The shape as the record reads, before the limits (the run folds "v" to "V").
    const bool reads_voigt = sequence.record().SHAPE == "V" || sequence.record().SHAPE == "v";
    const ComponentSequence::Step step = sequence.next();
    // The warnings stop at the end of the list, at the first fault, or at a refused record.
    if (step.fault != FpFault::none || step.action == ComponentSequence::Action::end) break;
    if (step.action == ComponentSequence::Action::skip) continue;
    const Component& c = step.component;
    if (c.refusal != Refusal::none) break;
    if (c.kind == Kind::other_emission) out.push_back(kind_warning(c));
    add_negative_widths(text, c, out);
    if (reads_voigt && c.shape != Shape::voigt) out.push_back(damping_warning(c, limits));
  }
  return out;
}

std::vector<Warning> voigt_quadrature_warnings(const ModelParts& model, const SampleTolerances& samples) {
  std::vector<Warning> out;
  // The baseline model with no profile replaced; if it faults, there are no quadrature warnings.
  const std::optional<std::vector<REAL>> MODEL = recomposed(model, model.components.size(), {});
  if (!MODEL) return out;
  for (std::size_t k = 0; k < model.components.size(); ++k) {
    const Component& c = model.components[k];
    // Skips shapes other than V, kinds that do not change the model, and components without a
    // profile.
    if (c.shape != Shape::voigt || !changes_model(c.kind) || model.profiles[k].empty()) continue;
    if (std::optional<Warning> w = quadrature_warning(model, k, *MODEL, samples)) out.push_back(std::move(*w));
  }
  return out;
}

// Record warnings are always returned. Quadrature warnings are added only when the components do
// not stop the run and the observations, the continuum and every profile can be obtained without a
// fault.
std::vector<Warning> model_warnings(const RunInputs& inputs) {
  std::vector<Warning> out = record_warnings(record_texts_of(inputs.texts), inputs.limits);
  if (inputs.components.stops_the_run()) return out;

  // Judged by the uncertainties when every record gives one; by the continuum when none does
  // or when they cannot be used (main10-fit says why).
  std::optional<Observations> obs;
  try {
    // First tried with the uncertainties as given; on CommandError, tried again with
    // records_with_uncertainty set to 0 so the samples are judged by the continuum.
    obs = select_observations(inputs, {}, 0);
  } catch (const CommandError&) {
    RunInputs without = inputs;
    without.spectrum.records_with_uncertainty = 0;
    try {
      obs = select_observations(without, {}, 0);
    } catch (const CommandError&) {
      return out;  // the flux scales divide by zero: main10 stops before its comparisons
    }
  }
  const ModelInputs in = inputs.model_inputs();
  std::vector<REAL> CONT;
  {
    const FaultWatch watch;
    CONT = continuum_over(in.continuum, in.X);
    if (watch.fault() != FpFault::none) return out;
  }
  std::vector<ComponentProfile> profiles;
  // The profile spans are taken only after every profile is in `profiles`, so no later push_back
  // can move the vectors they point into.
  ModelParts parts{in.X, CONT, &in.disc, in.components, {}};
  for (const Component& c : in.components) {
    const FaultWatch watch;
    profiles.push_back(needs_profile(c) ? component_profile(c, in.X) : ComponentProfile{});
    // A profile whose quadrature is not ok, or that faults, ends with the record warnings alone.
    if (profiles.back().quadrature != Quadrature::ok || watch.fault() != FpFault::none) return out;
  }
  for (const ComponentProfile& p : profiles) parts.profiles.emplace_back(p.PV);
  // The tolerances use the continuum at the starting values.
  std::vector<Warning> quadrature = voigt_quadrature_warnings(parts, sample_tolerances(*obs, CONT));
  out.insert(out.end(), quadrature.begin(), quadrature.end());
  return out;
}

}  // namespace kest::fit

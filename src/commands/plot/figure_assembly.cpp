/*
 * Turns the result files and inputs of a run into a figure's plain values. assemble_figure first
 * requires that the comparison and continuum files hold the same, non-zero count of samples, and
 * carries the continuum to the requested scale. It then compares FDftn.txt's samples with the
 * results to decide whether uncertainties can be used. The window picks samples in order of
 * wavelength, and from those the curves, residuals, marks and texts are built. Hard problems throw
 * input errors; softer ones become warnings returned with the data.
 */
#include "commands/plot/figure_assembly.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "commands/plot/figure_texts.hpp"
#include "errors/command_error.hpp"
#include "outputs/figure/figure_text.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::plot {

namespace {

// Significant digits: four for the residual's size in the subtitle; seven for a REAL, as
// main10 writes one; nine to show any REAL exactly; ten for the window's ends as given, so that
// close ends show apart.
constexpr int subtitle_digits = 4;
constexpr int real_digits = 7;
constexpr int exact_real_digits = 9;
constexpr int window_digits = 10;
// Two wavelengths of one sample, as FDftn.txt and a result file hold it, agree to this part of
// their size: a result file writes about seven significant digits.
constexpr double same_wavelength = 2e-6;

// Formats v with %g at the given significant digits, so trailing zeros are dropped; 48 characters
// hold any double at up to ten digits.
std::string number_text(double v, int digits) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*g", digits, v);
  return text;
}

// The window as the option would be written, quoted, for messages that name it.
std::string window_text(const figure::Range& w) {
  return "--window '" + number_text(w.low, window_digits) + ":" +
         number_text(w.high, window_digits) + "'";
}

std::vector<REAL> continuum_on_scale(const PlotSources& sources, const PlotInputs& inputs,
                                      FluxScale scale) {
  // On the model scale the continuum is used as read; on the observed scale each value is carried
  // by continuum_on_observed_scale, and a single value out of range refuses the whole figure.
  if (scale == FluxScale::model_flux) return sources.continuum;
  std::vector<REAL> carried;
  carried.reserve(sources.continuum.size());
  for (const REAL c : sources.continuum) {
    const std::optional<REAL> v = continuum_on_observed_scale(c, inputs);
    if (!v) {
      throw input_error(sources.continuum_name +
                       ": the continuum lies beyond the observed scale's range with FREF2, QREF2 "
                       "and QPERF of fsm.txt and qdqd.txt");
    }
    carried.push_back(*v);
  }
  return carried;
}

// Indices of the samples inside the window (all without one), in order of wavelength.
std::vector<std::size_t> plotted_samples(const PlotSources& sources,
                                         const std::optional<figure::Range>& window) {
  // Without a window every index is chosen; the bounds are inclusive, so a sample exactly at an
  // end of the window is drawn.
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < sources.comparison.size(); ++i) {
    const double x = sources.comparison[i].wavelength;
    if (!window || (x >= window->low && x <= window->high)) chosen.push_back(i);
  }
  // The stable sort keeps the file's order among samples at the same wavelength.
  std::stable_sort(chosen.begin(), chosen.end(), [&](std::size_t a, std::size_t b) {
    return sources.comparison[a].wavelength < sources.comparison[b].wavelength;
  });
  return chosen;
}

double root_mean_square(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v * v;
  // Expects at least one value: with none the mean would be zero divided by zero.
  return std::sqrt(sum / double(values.size()));
}

// Where FDftn.txt's samples differ from those of the results: nothing when they agree.
std::optional<std::string> sample_mismatch(const PlotSources& sources, const Spectrum& spectrum) {
  const std::string spectrum_name = spectrum_file.name;
  // A spectrum too long to have been read whole counts as a mismatch in count; the message gives
  // N_sat against the result file's count.
  if (spectrum.too_long() || spectrum.X.size() != sources.comparison.size()) {
    return spectrum_name + ": holds " + std::to_string(spectrum.N_sat) + " samples but " +
           sources.comparison_name + " holds " + std::to_string(sources.comparison.size());
  }
  for (std::size_t i = 0; i < spectrum.X.size(); ++i) {
    const double a = spectrum.X[i], b = sources.comparison[i].wavelength;
    // The relative test allows 2e-6 of the larger wavelength, about 0.013 at 6563; written as a
    // negated <= so that a NaN in either counts as a mismatch. Sample numbers in the message start
    // at 1.
    if (!(std::fabs(a - b) <= same_wavelength * std::max(std::fabs(a), std::fabs(b)))) {
      return spectrum_name + ": sample " + std::to_string(i + 1) + " lies at " + number_text(a, real_digits) +
             " but " + sources.comparison_name + "'s at " + number_text(b, real_digits);
    }
  }
  return std::nullopt;
}

// The 1-sigma uncertainty of every sample on the plotted scale, or the reason there is none
// (empty when FDftn.txt gives none at all).
struct Uncertainties {
  std::vector<double> sigma;
  std::string missing;
};

Uncertainties uncertainties_on_scale(const Spectrum& spectrum, const PlotInputs& inputs, FluxScale scale) {
  const std::string spectrum_name = spectrum_file.name;
  // A negative count of records with an uncertainty counts as none.
  const std::size_t held = static_cast<std::size_t>(std::max(spectrum.records_with_uncertainty, 0));
  const std::size_t n = spectrum.SIGMA.size();
  // No record gives a third value: no uncertainties and no reason, so the caller adds no warning.
  if (held == 0) return {};
  // Uncertainties are used only when every sample record gives one.
  if (held != n) {
    return {{}, spectrum_name + ": " + std::to_string(held) + " of " + std::to_string(n) +
                    " sample records give an uncertainty (a third value)"};
  }
  // On the model scale each uncertainty is multiplied by |FPERQ|; on the observed scale it stays
  // as read.
  const double factor = scale == FluxScale::observed ? 1.0 : std::fabs(double(inputs.FPERQ));
  Uncertainties u;
  for (std::size_t i = 0; i < n; ++i) {
    const double sigma = double(spectrum.SIGMA[i]) * factor;
    // Zero, negative, NaN or infinite values, including ones that become infinite after scaling,
    // drop all uncertainties; the message shows the value as read, to nine digits.
    if (!(std::isfinite(sigma) && sigma > 0)) {
      return {{}, spectrum_name + ": sample " + std::to_string(i + 1) + ": the uncertainty " +
                      number_text(spectrum.SIGMA[i], exact_real_digits) +
                      (scale == FluxScale::observed ? "" : " on the model flux scale") +
                      " is not a positive finite number"};
    }
    u.sigma.push_back(sigma);
  }
  return u;
}

}  // namespace

std::optional<REAL> continuum_on_observed_scale(REAL continuum, const PlotInputs& inputs) {
  // Computed in double and checked against the largest float before rounding; e.g. CONT 1.2, FREF2
  // 1, QPERF 50 and QREF2 100 give (1.2 - 1) * 50 + 100 = 110.
  const double v =
      (double(continuum) - double(inputs.FREF2)) * double(inputs.QPERF) + double(inputs.QREF2);
  // The negated comparison refuses NaN as well as values beyond the range.
  if (!(std::fabs(v) <= double(FLT_MAX))) return std::nullopt;
  return to_real(v);
}

AssembledFigure assemble_figure(const PlotSources& sources, const PlotInputs& inputs, const FigureRequest& request) {
  const std::size_t n = sources.comparison.size();
  // The counts are checked before anything reads continuum[i] with a comparison index.
  if (sources.continuum.size() != n) {
    throw input_error(sources.continuum_name + ": holds " + std::to_string(sources.continuum.size()) +
                     " samples but " + sources.comparison_name + " holds " + std::to_string(n) +
                     ": the files come from different runs");
  }
  if (n == 0) throw input_error(sources.comparison_name + ": holds no samples");
  const std::vector<REAL> continuum = continuum_on_scale(sources, inputs, request.scale);

  AssembledFigure out;
  Uncertainties uncertainties;
  // With a mismatch the uncertainties are never read: with --force the figure is drawn without
  // them and with a warning, otherwise it is refused.
  if (const std::optional<std::string> mismatch = sample_mismatch(sources, inputs.spectrum)) {
    if (!request.force) throw input_error(*mismatch + ": the files come from different runs; run main10 again");
    out.warnings.push_back("warning: " + *mismatch + "; drawn without uncertainties (--force)");
  } else {
    // Uncertainties are looked up only when the samples agree, so sigma[i] belongs to the same
    // sample as comparison[i].
    uncertainties = uncertainties_on_scale(inputs.spectrum, inputs, request.scale);
    if (!uncertainties.missing.empty()) {
      out.warnings.push_back("warning: " + uncertainties.missing + "; drawn without uncertainties");
    }
  }
  const bool with_sigma = !uncertainties.sigma.empty();

  const std::vector<std::size_t> chosen = plotted_samples(sources, request.window);
  // n is not zero here, so an empty choice can only come from a window and *request.window is set;
  // the message gives the full span of the samples.
  if (chosen.empty()) {
    const auto [lowest, highest] = std::minmax_element(
        sources.comparison.begin(), sources.comparison.end(),
        [](const ComparisonRecord& a, const ComparisonRecord& b) { return a.wavelength < b.wavelength; });
    throw input_error(window_text(*request.window) + ": no sample of " + sources.comparison_name +
                     " lies in the window; the samples span " +
                     number_text(lowest->wavelength, real_digits) + " to " +
                     number_text(highest->wavelength, real_digits));
  }

  figure::FigureData& data = out.data;
  std::vector<double> difference;
  // Each chosen sample adds one value to every curve, so the vectors keep the same length and the
  // order of wavelength.
  for (std::size_t i : chosen) {
    const ComparisonRecord& r = sources.comparison[i];
    data.wavelength.push_back(r.wavelength);
    data.observation.push_back(r.observation);
    data.model.push_back(r.model);
    data.continuum.push_back(continuum[i]);
    // RDF.txt holds observation - model, RDF1.txt model - observation.
    difference.push_back(request.scale == FluxScale::observed ? r.difference : -r.difference);
    // With uncertainties the residual is (observed - model)/sigma, e.g. a difference of 0.02 with
    // sigma 0.01 gives 2; without them it is the difference itself.
    if (with_sigma) {
      data.uncertainty.push_back(uncertainties.sigma[i]);
      data.residual.push_back(difference.back() / uncertainties.sigma[i]);
    } else {
      data.residual.push_back(difference.back());
    }
  }
  // Without a window the range runs from the first to the last chosen sample, which after the sort
  // are the lowest and highest wavelengths.
  data.wavelength_range =
      request.window ? *request.window : figure::Range{data.wavelength.front(), data.wavelength.back()};
  for (const ComponentMark& m : inputs.marks) data.marks.push_back({m.line, m.centre, mark_label(m.label, m.line)});

  const SpectrumNotes& notes = inputs.spectrum.notes;
  // A --title replaces the derived title and is made literal, so markup characters in it show as
  // typed.
  data.title = request.title ? figure::literal_text(*request.title)
                             : figure_title(notes, inputs.run_title, request.folder_name);
  std::string subtitle;
  if (!notes.source.empty()) subtitle = "from " + figure::literal_text(notes.source) + "; ";
  // The rms of the difference is always shown; the rms of the residual in units of sigma (\gs in
  // giza markup) is added only with uncertainties.
  subtitle += "rms of observed - model " + number_text(root_mean_square(difference), subtitle_digits);
  if (with_sigma) subtitle += ", of (observed - model)/\\gs " + number_text(root_mean_square(data.residual), subtitle_digits);
  subtitle += " over " + std::to_string(difference.size()) + (difference.size() == 1 ? " sample" : " samples");
  data.subtitle = subtitle;

  data.wavelength_label = wavelength_quantity(notes);
  data.wavelength_unit = "\\A";
  // On the observed scale the axis names a flux unit only when FDftn.txt's notes give one;
  // otherwise it reads "observed intensity" with no unit.
  if (request.scale == FluxScale::observed) {
    const bool unit_known = !notes.flux_unit.empty();
    data.flux_label = unit_known ? "flux" : "observed intensity";
    data.flux_unit = unit_known ? figure::literal_text(notes.flux_unit) : "";
  } else {
    data.flux_label = "model flux";
  }
  data.residual_label = with_sigma ? "(obs. - model)/\\gs" : "obs. - model";
  return out;
}

}  // namespace kest::plot

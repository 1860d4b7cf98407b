#include "commands/plot/figure_assembly.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "errors/command_error.hpp"

namespace kest::plot {

namespace {

// Significant digits: six in the title; seven for a REAL, as main10 writes one; ten for the
// window's ends as given, so that close ends show apart.
constexpr int title_digits = 6;
constexpr int real_digits = 7;
constexpr int window_digits = 10;

std::string number_text(double v, int digits) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*g", digits, v);
  return text;
}

std::string window_text(const figure::Range& w) {
  return "--window '" + number_text(w.low, window_digits) + ":" +
         number_text(w.high, window_digits) + "'";
}

std::vector<REAL> continuum_on_scale(const PlotSources& sources, const PlotInputs& inputs,
                                      FluxScale scale) {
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
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < sources.comparison.size(); ++i) {
    const double x = sources.comparison[i].wavelength;
    if (!window || (x >= window->low && x <= window->high)) chosen.push_back(i);
  }
  std::stable_sort(chosen.begin(), chosen.end(), [&](std::size_t a, std::size_t b) {
    return sources.comparison[a].wavelength < sources.comparison[b].wavelength;
  });
  return chosen;
}

double root_mean_square(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v * v;
  return std::sqrt(sum / double(values.size()));
}

}  // namespace

std::optional<REAL> continuum_on_observed_scale(REAL continuum, const PlotInputs& inputs) {
  const double v =
      (double(continuum) - double(inputs.FREF2)) * double(inputs.QPERF) + double(inputs.QREF2);
  if (!(std::fabs(v) <= double(FLT_MAX))) return std::nullopt;
  return to_real(v);
}

figure::FigureData assemble_figure(const PlotSources& sources, const PlotInputs& inputs,
                                   FluxScale scale, const std::optional<figure::Range>& window) {
  const std::size_t n = sources.comparison.size();
  if (sources.continuum.size() != n) {
    throw input_error(sources.continuum_name + ": holds " + std::to_string(sources.continuum.size()) +
                     " samples but " + sources.comparison_name + " holds " + std::to_string(n) +
                     ": the files come from different runs");
  }
  if (n == 0) throw input_error(sources.comparison_name + ": holds no samples");
  const std::vector<REAL> continuum = continuum_on_scale(sources, inputs, scale);

  const std::vector<std::size_t> chosen = plotted_samples(sources, window);
  if (chosen.empty()) {
    const auto [lowest, highest] = std::minmax_element(
        sources.comparison.begin(), sources.comparison.end(),
        [](const ComparisonRecord& a, const ComparisonRecord& b) { return a.wavelength < b.wavelength; });
    throw input_error(window_text(*window) + ": no sample of " + sources.comparison_name +
                     " lies in the window; the samples span " +
                     number_text(lowest->wavelength, real_digits) + " to " +
                     number_text(highest->wavelength, real_digits));
  }

  figure::FigureData data;
  for (std::size_t i : chosen) {
    const ComparisonRecord& r = sources.comparison[i];
    data.wavelength.push_back(r.wavelength);
    data.observation.push_back(r.observation);
    data.model.push_back(r.model);
    data.continuum.push_back(continuum[i]);
    // RDF.txt holds observation - model, RDF1.txt model - observation.
    data.residual.push_back(scale == FluxScale::observed ? r.difference : -r.difference);
  }
  data.wavelength_range =
      window ? *window : figure::Range{data.wavelength.front(), data.wavelength.back()};
  for (const ComponentMark& m : inputs.marks) data.marks.push_back({m.line, m.centre});

  data.title = "observation - model: rms " + number_text(root_mean_square(data.residual), title_digits) +
               " over " + std::to_string(data.residual.size()) +
               (data.residual.size() == 1 ? " sample" : " samples");
  data.wavelength_label = "wavelength (\\A)";
  data.flux_label = scale == FluxScale::observed ? "observed intensity" : "model flux";
  data.residual_label = "obs. - model";
  return data;
}

}  // namespace kest::plot

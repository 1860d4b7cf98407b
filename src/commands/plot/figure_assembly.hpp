#pragma once
// From the result files and inputs of a run to the figure's plain values: the flux scale, the
// wavelength window, the residual observation minus model, its root-mean-square, the texts.
#include <optional>
#include "errors/command_error.hpp"
#include <string>
#include <vector>

#include "commands/plot/plot_options.hpp"
#include "commands/plot/plot_inputs.hpp"
#include "inputs/result_files/result_file_reader.hpp"
#include "outputs/figure/figure_data.hpp"

namespace kest::plot {

// The result files as read, with their names for the messages.
struct PlotSources {
  std::string comparison_name;  // RDF.txt for the observed scale, RDF1.txt for the model scale
  std::vector<ComparisonRecord> comparison;
  std::string continuum_name;
  std::vector<REAL> continuum;  // on the model flux scale
};

// The continuum on the observed scale as main10 carries the model there:
// (CONT - FREF2) * QPERF + QREF2 rounded to REAL; nothing when that lies beyond a REAL.
std::optional<REAL> continuum_on_observed_scale(REAL continuum, const PlotInputs& inputs);

// Throws CommandError when the files hold different sample counts (they come from different
// runs), hold no sample, when the window holds no sample, or when the continuum cannot be
// carried to the observed scale. The samples are drawn in order of wavelength.
figure::FigureData assemble_figure(const PlotSources& sources, const PlotInputs& inputs,
                                   FluxScale scale, const std::optional<figure::Range>& window);

}  // namespace kest::plot

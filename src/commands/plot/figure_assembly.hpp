#pragma once
// From the result files and inputs of a run to the figure's plain values: the flux scale, the
// wavelength window, the observation's uncertainty, the residual (in units of the uncertainty
// when FDftn.txt gives one), its root-mean-square, the texts.
#include <optional>
#include <string>
#include <vector>

#include "commands/plot/plot_inputs.hpp"
#include "commands/plot/plot_options.hpp"
#include "commands/plot/run_state.hpp"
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

// What the figure is asked to show besides the files.
struct FigureRequest {
  FluxScale scale = FluxScale::observed;
  std::optional<figure::Range> window;
  std::optional<std::string> title;  // in place of the title from the files, drawn as given
  // FDftn.txt's samples that are not those of the results: drawn without their uncertainties
  // and with a warning instead of refused.
  bool force = false;
  std::string folder_name;  // the run folder's name, for a title when the files give none
};

struct AssembledFigure {
  figure::FigureData data;
  Warnings warnings;
};

// The continuum on the observed scale as main10 carries the model there:
// (CONT - FREF2) * QPERF + QREF2 rounded to REAL; nothing when that lies beyond a REAL.
std::optional<REAL> continuum_on_observed_scale(REAL continuum, const PlotInputs& inputs);

// Throws CommandError when the files hold different sample counts (they come from different
// runs), FDftn.txt's samples are not those of the results (unless forced), the files hold no
// sample, the window holds no sample, or the continuum cannot be carried to the observed scale.
// The samples are drawn in order of wavelength. The uncertainties are the third values of
// FDftn.txt's sample records, carried to the model flux scale by |FPERQ|; when some records
// give none, or one is not positive and finite on the plotted scale, the figure goes without
// them and says so in a warning.
AssembledFigure assemble_figure(const PlotSources& sources, const PlotInputs& inputs, const FigureRequest& request);

}  // namespace kest::plot

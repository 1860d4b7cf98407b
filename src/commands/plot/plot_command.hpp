#pragma once
// main10-plot: draws the figure of a main10 run in a run folder.
#include <cstddef>
#include <string>
#include <vector>

#include "commands/plot/figure_assembly.hpp"
#include "commands/plot/plot_options.hpp"
#include "outputs/figure/figure_data.hpp"
#include "record_io/record_context.hpp"

namespace kest::plot {

// The figure's values from the result and input files of the context's folder, on the options'
// scale and in their window, with the warnings to show: everything the command reads, before
// it draws. Refuses results that main10's last run did not write or that inputs changed since
// (run_state.hpp) unless options.force. Throws an input error naming the file or option and
// the problem; creates and changes nothing.
AssembledFigure read_figure_data(RecordContext& context, const PlotOptions& options);

struct PlotOutcome {
  std::size_t samples = 0;  // drawn
  Warnings warnings;        // lines to show, each "warning: ..."
};

// Reads and draws: the picture options.output (the default name stands in the context's
// folder), written whole or not at all. Throws a CommandError.
PlotOutcome draw_plot(RecordContext& context, const PlotOptions& options);

// Runs the command with the arguments after the program name and returns its exit status:
// 0 when the picture is written, 2 for a bad argument or input file, 1 when the picture cannot
// be written. Errors are one line on standard error; no picture file is left after one.
int run_plot_command(const std::vector<std::string>& arguments);

}  // namespace kest::plot

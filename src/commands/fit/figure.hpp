#pragma once
// The figure of the fitted model: main10 runs in process on the fitted values in the folder
// fit-figure of the run folder (main10's input files copied there, fsm-fit.txt as fsm.txt,
// main10's console in main10-console.txt), and main10-plot's drawing, in process too, draws
// the figure there.
#include <string>

#include "record_io/record_context.hpp"

namespace kest::fit {

inline constexpr const char* figure_folder = "fit-figure";

// run_folder: the context of the run folder. Throws a CommandError (work) naming the step that
// failed.
void draw_fit_figure(const RecordContext& run_folder, const std::string& fitted_fsm);

}  // namespace kest::fit

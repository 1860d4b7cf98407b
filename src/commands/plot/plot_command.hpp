#pragma once
// main10-plot: draws the figure of a main10 run in the current folder.
#include <string>
#include <vector>

namespace kest::plot {

// Runs the command with the arguments after the program name and returns its exit status:
// 0 when the picture is written, 2 for a bad argument or input file, 1 when the picture cannot
// be written. Errors are one line on standard error; no picture file is left after one.
int run_plot_command(const std::vector<std::string>& arguments);

}  // namespace kest::plot

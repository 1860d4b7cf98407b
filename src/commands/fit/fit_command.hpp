#pragma once
// main10-fit: fits the components of a run folder's fsm.txt to its observation.
#include <string>
#include <vector>

namespace kest::fit {

// Runs the command in the current folder with the arguments after the program name; returns
// the exit status: 0 after a fit, 2 for bad usage or input, 1 for a failure while working.
int run_fit_command(const std::vector<std::string>& arguments);

}  // namespace kest::fit

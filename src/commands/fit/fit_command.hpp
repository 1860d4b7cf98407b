#pragma once
// main10-fit: fits the components of a run folder's fsm.txt to its observation.
#include <string>
#include <string_view>
#include <vector>

namespace kest::fit {

// Runs the command in the current folder with the arguments after the program name; returns
// the exit status: 0 after a fit, 2 for bad usage or input, 1 for a failure while working.
int RUN_FIT_COMMAND(const std::vector<std::string>& arguments);

// The line main10-fit shows on standard error for a message: "main10-fit: " and the message with
// every byte outside printable ASCII shown as an escape.
std::string FIT_MESSAGE_LINE(std::string_view message);

}  // namespace kest::fit

#pragma once
// How a companion command ends: its body returns 0, or throws; what it throws becomes one line on
// standard error ("main10-plot: fsm.txt: no such file") and the exit status of its kind
// (command_error.hpp): 2 for bad usage or input, 1 for a failure while working.
#include <functional>
#include <string>
#include <string_view>

namespace kest {

// The line a command shows for a message: "program: " and the message, with every byte outside
// printable ASCII shown as an escape.
std::string message_line(std::string_view program, std::string_view message);
// Shows the message line on standard error.
void say(std::string_view program, std::string_view message);

// Runs the body and returns its exit status; a CommandError is shown and gives its kind's
// status, a failure of the record layer an input error, anything else (out of memory) a failure
// while working.
int run_command(std::string_view program, const std::function<int()>& body);

}  // namespace kest

#pragma once
// main10-import: one spectrum into a run folder.
#include <ostream>
#include <string>
#include <vector>

namespace kest::import_command {

// Exit statuses of the companion commands.
inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED_WHILE_WORKING = 1;
inline constexpr int EXIT_BAD_USAGE_OR_INPUT = 2;

// Runs the command with `arguments` (without the program name); the usage text goes to `out`,
// progress and errors to `err`. Returns the exit status.
int run_import(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace kest::import_command

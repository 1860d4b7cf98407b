#pragma once
// main10-import: a FITS or text spectrum into FDftn.txt of a run folder, and with --init into a
// starting run folder.
#include <string>
#include <vector>

namespace kest::import_command {

// Runs the command with the arguments after the program name: --help on standard output,
// progress and errors on standard error. Returns the exit status: 0 after an import, 2 for bad
// usage or input, 1 for a failure while working.
int run_import(const std::vector<std::string>& arguments);

}  // namespace kest::import_command

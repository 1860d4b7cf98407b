#pragma once
// The command line of main10-fit.
#include <string>
#include "errors/command_error.hpp"
#include <vector>

#include "fit/fit_request.hpp"

namespace kest::fit {

struct FitOptions {
  bool help = false;
  bool figure = true;  // --no-figure: draw none
  bool update = false;  // --update: the fitted values replace those of fsm.txt, and main10 runs
  FitRequest request;
};

// Parses the arguments after the program name ("--name value" or "--name=value"). Throws
// CommandError naming the argument for an unknown option, a missing or malformed value.
FitOptions parse_fit_options(const std::vector<std::string>& arguments);

// The text of --help.
std::string fit_usage();

}  // namespace kest::fit

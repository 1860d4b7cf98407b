#pragma once
// The command line of main10-fit.
#include <string>
#include <vector>

#include "fit/fit_request.hpp"

namespace kest::fit {

struct FitOptions {
  bool help = false;
  bool figure = true;  // --no-figure: draw none
  FitRequest request;
};

// Parses the arguments after the program name ("--name value" or "--name=value"). Throws
// FitInputError naming the argument for an unknown option, a missing or malformed value.
FitOptions PARSE_FIT_OPTIONS(const std::vector<std::string>& arguments);

// The text of --help.
std::string FIT_USAGE();

}  // namespace kest::fit

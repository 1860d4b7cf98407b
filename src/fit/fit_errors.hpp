#pragma once
// The two ways a fit ends without results: bad usage or input (exit status 2, nothing written)
// and a failure while working (exit status 1). Each carries one line that names the argument or
// file and the problem.
#include <stdexcept>
#include <string>

namespace kest::fit {

struct FitInputError : std::runtime_error {
  explicit FitInputError(const std::string& line) : std::runtime_error(line) {}
};

struct FitFailure : std::runtime_error {
  explicit FitFailure(const std::string& line) : std::runtime_error(line) {}
};

}  // namespace kest::fit

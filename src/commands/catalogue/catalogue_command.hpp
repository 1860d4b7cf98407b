#pragma once
// main10-catalogue: the fits of many run folders as one table (src/catalogue).
#include <string>
#include <vector>

namespace kest::catalogue {

// Runs the command on its arguments (without the program name) and returns its exit status.
int run_catalogue_command(const std::vector<std::string>& arguments);

}  // namespace kest::catalogue

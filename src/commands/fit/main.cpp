/*
 * Hands the arguments after the program name to run_fit_command and returns its status.
 */
#include <string>
#include <vector>

#include "commands/fit/fit_command.hpp"

int main(int argc, char** argv) {
  return kest::fit::run_fit_command(std::vector<std::string>(argv + 1, argv + argc));
}

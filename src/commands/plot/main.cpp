/*
 * Runs main10-plot with the arguments after the program's name.
 */
#include <string>
#include <vector>

#include "commands/plot/plot_command.hpp"

int main(int argc, char** argv) {
  return kest::plot::run_plot_command(std::vector<std::string>(argv + 1, argv + argc));
}

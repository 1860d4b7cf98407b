/*
 * Passes the arguments after the program name to the catalogue command and returns its status.
 */
#include <string>
#include <vector>

#include "commands/catalogue/catalogue_command.hpp"

int main(int argc, char** argv) {
  return kest::catalogue::run_catalogue_command(std::vector<std::string>(argv + 1, argv + argc));
}

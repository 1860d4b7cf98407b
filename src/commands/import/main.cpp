#include <iostream>
#include <string>
#include <vector>

#include "commands/import/import_command.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return kest::import_command::run_import(arguments, std::cout, std::cerr);
}

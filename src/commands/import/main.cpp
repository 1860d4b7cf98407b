#include <string>
#include <vector>

#include "commands/import/import_command.hpp"

int main(int argc, char** argv) {
  return kest::import_command::run_import(std::vector<std::string>(argv + 1, argv + argc));
}

#include <string>
#include <vector>

#include "commands/plot/plot_command.hpp"

#if defined(__SANITIZE_ADDRESS__)
// Under the leak checker: fontconfig, through which giza finds its fonts, keeps its caches until
// the process ends. The list of used suppressions is not shown: standard error is the command's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

int main(int argc, char** argv) {
  return kest::plot::run_plot_command(std::vector<std::string>(argv + 1, argv + argc));
}

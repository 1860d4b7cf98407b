#pragma once
// main10 run in process in a folder, its console written to main10-console.txt there: the
// figure of the fitted model (in fit-figure) and --update (in the run folder itself) run it so.
#include <string>

namespace kest::fit {

inline constexpr const char* main10_console_file = "main10-console.txt";

// folder: a path ending in "/". Throws a CommandError (work) when main10 ends with a status
// other than 0, naming the console file.
void run_logged_main10(const std::string& folder);

}  // namespace kest::fit

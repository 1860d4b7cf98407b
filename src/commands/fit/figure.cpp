#include "commands/fit/figure.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "fit/fit_errors.hpp"
#include "fit/fit_files.hpp"
#include "run_files/fixed_files.hpp"

extern char** environ;

namespace kest::fit {

namespace {

bool executable(const std::string& path) {
  struct stat s {};
  return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Runs the program in the folder and returns its exit status (-1 when it did not end normally).
// console: where its standard output and standard error go (relative to the folder), or empty
// to leave them as they are.
int run_in(const std::string& program, const std::string& folder, const std::string& console) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (!console.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw FitFailure(program + ": cannot start: " + std::strerror(error));
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw FitFailure(program + ": cannot wait for it: " + std::strerror(errno));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<FigureTools> FIGURE_TOOLS(std::string& why_not) {
  if (std::string_view(KEST_FOLDER).size() != 0) {
    why_not = "main10 is built for the fixed folder " + std::string(KEST_FOLDER);
    return std::nullopt;
  }
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    why_not = "the folder of main10-fit is unknown";
    return std::nullopt;
  }
  FigureTools tools{(self.parent_path() / "main10").string(), (self.parent_path() / "main10-plot").string()};
  for (const std::string& tool : {tools.plot, tools.main10}) {
    if (!executable(tool)) {
      why_not = tool + " is not installed";
      return std::nullopt;
    }
  }
  return tools;
}

void DRAW_FIGURE(const FigureTools& tools, const std::string& fitted_fsm) {
  const std::string folder = FIGURE_FOLDER;
  std::error_code error;
  std::filesystem::create_directory(folder, error);
  if (error) throw FitFailure(folder + ": cannot make the folder: " + error.message());

  std::vector<std::pair<std::string, std::string>> files;
  for (const char* input : {VOIGT_LIMITS_FILE.name, OBSERVED_SCALE_FILE.name, SPECTRUM_FILE.name, DISC_LINE_FILE.name}) {
    if (std::string(input) == DISC_LINE_FILE.name && !std::filesystem::exists(input)) continue;
    try {
      files.emplace_back(folder + "/" + input, READ_WHOLE_FILE(input));
    } catch (const FitInputError& e) {
      throw FitFailure(e.what());
    }
  }
  files.emplace_back(folder + "/" + COMPONENT_FILE.name, fitted_fsm);
  WRITE_FILES(files);

  const std::string console = "main10-console.txt";
  const int main10_status = run_in(tools.main10, folder, console);
  if (main10_status != 0) {
    throw FitFailure(folder + ": main10 ended with status " + std::to_string(main10_status) + " (see " + folder +
                     "/" + console + ")");
  }
  const int plot_status = run_in(tools.plot, folder, "");
  if (plot_status != 0) {
    throw FitFailure(folder + ": main10-plot ended with status " + std::to_string(plot_status));
  }
}

}  // namespace kest::fit

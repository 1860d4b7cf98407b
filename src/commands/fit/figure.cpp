#include "commands/fit/figure.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "commands/main10/main10.hpp"
#include "commands/plot/plot_command.hpp"
#include "errors/command_error.hpp"
#include "files/pending_file.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::fit {

namespace {

constexpr const char* console_file = "main10-console.txt";

// A file descriptor of a new file, closed when the object goes.
class ConsoleFile {
 public:
  explicit ConsoleFile(const std::string& name) : fd_(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (fd_ < 0) throw work_failure(name + ": cannot write: " + std::strerror(errno));
  }
  ~ConsoleFile() { ::close(fd_); }
  ConsoleFile(const ConsoleFile&) = delete;
  ConsoleFile& operator=(const ConsoleFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void draw_fit_figure(const RecordContext& run_folder, const std::string& fitted_fsm) {
  const std::string folder = run_folder.path_of(figure_folder) + "/";
  std::error_code error;
  std::filesystem::create_directory(folder, error);
  if (error) throw work_failure(folder + ": cannot make the folder: " + error.message());

  std::vector<FileBytes> files;
  for (const FixedFile input : {voigt_limits_file, observed_scale_file, spectrum_file, disc_line_file}) {
    const std::string source = run_folder.path_of(input.name);
    if (input.name == disc_line_file.name && !std::filesystem::exists(source)) continue;
    try {
      files.push_back({folder + input.name, read_whole_file(source)});
    } catch (const CommandError& e) {
      throw work_failure(e.what());
    }
  }
  files.push_back({folder + component_file.name, fitted_fsm});
  write_files(files);

  {
    const ConsoleFile console(folder + console_file);
    RecordContext run(folder, console.fd());
    const int status = run_main10(run);
    if (status != 0) {
      throw work_failure(folder + ": main10 ended with status " + std::to_string(status) + " (see " + folder +
                         console_file + ")");
    }
  }
  RecordContext drawing(folder);
  plot::draw_plot(drawing, plot::PlotOptions{});
}

}  // namespace kest::fit

/*
 * Runs main10 in process with its console output sent to a file in the given folder. ConsoleFile
 * opens the console file, creating or truncating it, and RecordContext gets the folder and that
 * descriptor. A status from run_main10 other than 0 becomes a work failure.
 */
#include "commands/fit/logged_main10.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "commands/main10/main10.hpp"
#include "errors/command_error.hpp"

namespace kest::fit {

namespace {

// A file descriptor of a new file, closed when the object goes.
class ConsoleFile {
 public:
  // O_TRUNC empties a console file left by an earlier run; a failed open throws at once, so main10
  // never runs without somewhere to write.
  explicit ConsoleFile(const std::string& name) : fd_(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (fd_ < 0) throw work_failure(name + ": cannot write: " + std::strerror(errno));
  }
  ~ConsoleFile() { ::close(fd_); }
  // Copying is deleted so that only one object ever closes the descriptor.
  ConsoleFile(const ConsoleFile&) = delete;
  ConsoleFile& operator=(const ConsoleFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void run_logged_main10(const std::string& folder) {
  // Declared before `run`, so the descriptor is closed only after RecordContext is destroyed.
  const ConsoleFile console(folder + main10_console_file);
  RecordContext run(folder, console.fd());
  const int status = run_main10(run);
  if (status != 0) {
    throw work_failure(folder + ": main10 ended with status " + std::to_string(status) + " (see " + folder +
                       main10_console_file + ")");
  }
}

}  // namespace kest::fit

#pragma once
// The one error of the companion commands (main10-plot, main10-fit, main10-import) and of the
// libraries under them: a line that names the argument or file and the problem, and its kind,
// which decides the exit status (the one table: exit_status_of). main10 itself keeps the
// reports and exit statuses of its run (record_io).
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kest {

enum class ErrorKind : std::uint8_t {
  usage,  // a bad command line: an unknown option, a malformed value
  input,  // a bad input file, or a request the inputs cannot satisfy
  work,   // a failure while working: a file that cannot be written, a solver that fails
};

// Exit status 0 after success; 2 for bad usage or input; 1 for a failure while working.
inline constexpr int exit_success = 0;
constexpr int exit_status_of(ErrorKind kind) { return kind == ErrorKind::work ? 1 : 2; }

class CommandError : public std::runtime_error {
 public:
  CommandError(ErrorKind kind, const std::string& line) : std::runtime_error(line), kind_(kind) {}
  ErrorKind kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

inline CommandError usage_error(const std::string& line) { return {ErrorKind::usage, line}; }
inline CommandError input_error(const std::string& line) { return {ErrorKind::input, line}; }
inline CommandError work_failure(const std::string& line) { return {ErrorKind::work, line}; }

}  // namespace kest

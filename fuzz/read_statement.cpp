#include "read_statement.hpp"

#include <unistd.h>

#include <cfenv>

#include "captured_output.hpp"
#include "invariants.hpp"
#include "record_io/record_io.hpp"

namespace kest::fuzz {

namespace {

// The traps of the run while it lives: invalid operation, division by zero and overflow raise
// SIGFPE, which the sanitizers report as a crash.
class RunTraps {
 public:
  RunTraps() {
    std::feclearexcept(FE_ALL_EXCEPT);
    ::feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  }
  ~RunTraps() {
    ::fedisableexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  RunTraps(const RunTraps&) = delete;
  RunTraps& operator=(const RunTraps&) = delete;
};

}  // namespace

std::optional<std::string> run_read_statement(const std::function<void()>& statement) {
  std::optional<int> exit_status;
  std::string written;
  {
    CapturedOutput captured(STDERR_FILENO);
    RecordContext context("");
    try {
      const RunTraps traps;
      statement();
    } catch (const RunEnded& end) {
      exit_status = end.exit_status;
    } catch (const RunFailure& failure) {
      // main10 writes the failure's report as the run ends.
      exit_status = end_run_with_failure(context, failure);
    }
    written = captured.bytes();
  }
  if (!exit_status) {
    check(written.empty(), "a read statement that returns writes nothing to standard error", written);
    return std::nullopt;
  }
  check(*exit_status == 1, "a failing read statement ends the run with exit status 1", written);
  return written;
}

}  // namespace kest::fuzz

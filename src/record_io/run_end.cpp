// The ends of the run: the normal stop, the stop after an error report, and the failure
// report of an input or output statement.
#include <unistd.h>

#include "record_io/raw_output.hpp"
#include "record_io/record_io.hpp"
#include "record_io/unit_state.hpp"

namespace kest {

void end_console_line_quietly(RecordContext& context) {
  ConsoleState& console = context.console();
  if (console.line_open) write_all(context.console_fd(), "\r\n");
  console.line_open = false;
}

namespace {

[[noreturn]] void stop_with_status(RecordContext& context, int exit_status) {
  end_console_line_quietly(context);
  write_all(context.console_fd(), "Stop - Program terminated.\r\n");
  close_all_units(context);
  if (context.console().any_record_shown) write_all(context.console_fd(), "\r\n");
  throw RunEnded{exit_status};
}

}  // namespace

void STOP_RUN(RecordContext& context) { stop_with_status(context, 0); }

void error_stop(RecordContext& context) { stop_with_status(context, 1); }

void io_failure(const char* code, const char* statement, std::string_view file_name,
                std::string_view message) {
  throw io_failure_of(code, statement, file_name, message);
}

int end_run_with_failure(RecordContext& context, const RunFailure& failure) {
  write_all(STDERR_FILENO, failure_report(failure));
  close_units_quietly(context);
  end_console_line_quietly(context);
  return 1;
}

}  // namespace kest

// The ends of the run: the normal stop, the stop after an error report, and the failure
// report of an input or output statement.
#include <cstring>
#include <unistd.h>

#include "record_io/printable_text.hpp"
#include "record_io/raw_output.hpp"
#include "record_io/record_io.hpp"
#include "record_io/record_layer_state.hpp"

namespace kest {

void START_RECORD_LAYER() {
  close_units_quietly();
  record_layer().console = ConsoleState{};
}

void end_console_line_quietly() {
  ConsoleState& console = record_layer().console;
  if (console.line_open) write_all(STDOUT_FILENO, "\r\n");
  console.line_open = false;
}

namespace {

[[noreturn]] void stop_with_status(int exit_status) {
  end_console_line_quietly();
  write_all(STDOUT_FILENO, "Stop - Program terminated.\r\n");
  close_all_units();
  if (record_layer().console.any_record_shown) write_all(STDOUT_FILENO, "\r\n");
  throw RunEnded{exit_status};
}

}  // namespace

void STOP_RUN() { stop_with_status(0); }

void ERROR_STOP() { stop_with_status(1); }

void IO_FAILURE(const char* code, const char* statement, std::string_view file_name,
                const char* message) {
  char report[2048];
  std::size_t n = 0;
  auto add = [&](std::string_view part) {
    const std::size_t take = part.size() < sizeof report - n ? part.size() : sizeof report - n;
    std::memcpy(report + n, part.data(), take);
    n += take;
  };
  add("\r\nrun-time error ");
  add(code);
  add(": ");
  add(statement);
  add("(");
  add(file_name);
  add(")\r\n- ");
  n += PRINTABLE_TEXT(message, report + n, sizeof report - n);
  add("\r\n");
  write_all(STDERR_FILENO, report, n);
  close_units_quietly();
  end_console_line_quietly();
  throw RunEnded{1};
}

}  // namespace kest

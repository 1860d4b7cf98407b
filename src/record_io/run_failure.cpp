/*
 * Builds RunFailure values and renders them as text: a report of several lines for standard error,
 * or a single line for a companion command. Both forms pass the file name and the message through
 * printable, so no raw control byte reaches a terminal.
 */
#include "record_io/run_failure.hpp"

#include "record_io/printable_text.hpp"

namespace kest {

RunFailure io_failure_of(const char* code, const char* statement, std::string_view file_name,
                         std::string_view message) {
  return {code, statement, std::string(file_name), std::string(message)};
}

RunFailure math_failure_of(FpFault fault) {
  return {math_fault_code(fault), "MATH", "", std::string(math_fault_message_start) + math_fault_name(fault)};
}

std::string failure_report(const RunFailure& failure) {
  std::string report("\r\nrun-time error ");
  report.append(failure.code).append(": ").append(failure.statement);
  // A MATH failure has no file, so its report leaves out the parenthesised name.
  if (!failure.is_math()) report.append("(").append(printable(failure.file_name)).append(")");
  report.append("\r\n- ").append(printable(failure.message)).append("\r\n");
  return report;
}

std::string failure_line(const RunFailure& failure) {
  std::string line;
  if (!failure.is_math()) line.append(printable(failure.file_name)).append(": ");
  line.append(printable(failure.message)).append(" (run-time error ").append(failure.code);
  return line.append(")");
}

}  // namespace kest

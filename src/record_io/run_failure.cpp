#include "record_io/run_failure.hpp"

#include "record_io/printable_text.hpp"

namespace kest {

RunFailure IO_FAILURE_OF(const char* code, const char* statement, std::string_view file_name,
                         std::string_view message) {
  return {code, statement, std::string(file_name), std::string(message)};
}

RunFailure MATH_FAILURE_OF(MathFault fault) {
  return {MATH_FAULT_CODE(fault), "MATH", "",
          std::string(MATH_FAULT_MESSAGE_START) + MATH_FAULT_NAME(fault)};
}

std::string FAILURE_REPORT(const RunFailure& failure) {
  std::string report("\r\nrun-time error ");
  report.append(failure.code).append(": ").append(failure.statement);
  if (!failure.is_math()) report.append("(").append(PRINTABLE(failure.file_name)).append(")");
  report.append("\r\n- ").append(PRINTABLE(failure.message)).append("\r\n");
  return report;
}

std::string FAILURE_LINE(const RunFailure& failure) {
  std::string line;
  if (!failure.is_math()) line.append(PRINTABLE(failure.file_name)).append(": ");
  line.append(PRINTABLE(failure.message)).append(" (run-time error ").append(failure.code);
  return line.append(")");
}

}  // namespace kest

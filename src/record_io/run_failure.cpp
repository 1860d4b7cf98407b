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
  std::string report = "\r\nrun-time error " + failure.code + ": " + failure.statement;
  if (!failure.is_math()) report += "(" + PRINTABLE(failure.file_name) + ")";
  return report + "\r\n- " + PRINTABLE(failure.message) + "\r\n";
}

std::string FAILURE_LINE(const RunFailure& failure) {
  const std::string where = failure.is_math() ? "" : PRINTABLE(failure.file_name) + ": ";
  return where + PRINTABLE(failure.message) + " (run-time error " + failure.code + ")";
}

}  // namespace kest

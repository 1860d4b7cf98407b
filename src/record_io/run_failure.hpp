#pragma once
// A failure of an input or output statement, or a floating-point fault found by a check of the
// run's own: what its failure report says. The record layer throws it; main10's driver writes
// the report and ends the run with exit status 1, a companion command shows it as one line.
#include <string>

#include "record_io/fp_traps.hpp"

namespace kest {

struct RunFailure {
  std::string code;       // "F6501", "M6101", ...
  std::string statement;  // "READ", "WRITE", "OPEN", "CLOSE", "EOF", or "MATH"
  std::string file_name;  // as opened; empty for a floating-point fault
  std::string message;    // one line: what went wrong

  bool is_math() const { return statement == "MATH"; }
};

// The failure of an input or output statement on a file (or "unit n").
RunFailure io_failure_of(const char* code, const char* statement, std::string_view file_name,
                         std::string_view message);
// The failure for a floating-point fault: M6101 invalid, M6103 divide by zero, M6104 overflow.
RunFailure math_failure_of(FpFault fault);

// The bytes of the failure report on standard error: CR LF, "run-time error F6501:
// READ(fsm.txt)" (or "run-time error M6101: MATH"), CR LF, "- " and the message, CR LF. Bytes of
// the message outside printable ASCII are shown as escapes.
std::string failure_report(const RunFailure& failure);
// The same failure as one printable line for a companion command:
// "fsm.txt: line 9: 'x' is not a REAL value (run-time error F6103)".
std::string failure_line(const RunFailure& failure);

}  // namespace kest

#pragma once
// Checks of the fuzz targets. A broken invariant is a finding: it is described on standard error
// and the process aborts, so that libFuzzer keeps the input and a replay fails.
#include <initializer_list>
#include <string_view>

namespace kest::fuzz {

[[noreturn]] void broken_invariant(std::string_view what, std::string_view detail = {});

inline void check(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) broken_invariant(what, detail);
}

// True when every byte is printable ASCII (0x20 to 0x7E).
bool is_printable(std::string_view text);

// A message shown to the user: not empty, one line of printable ASCII.
void check_one_printable_line(std::string_view message, std::string_view what);

// A failure report as main10 writes it to standard error: CR LF, "run-time error ", then either
// an input or output failure, "F" and four digits, ": ", the statement ("READ" when statements
// lists only it), "(" one of file_names ")", CR LF, "- " and a message of one printable line,
// CR LF; or, when math_allowed, a floating-point fault, M6101, M6103 or M6104 with ": MATH",
// CR LF, "- floating-point error: " and the fault's name, CR LF. A READ failure has one of the
// codes of a read on a readable file. Returns the code, such as "F6501".
std::string_view check_failure_report(std::string_view report, std::initializer_list<std::string_view> file_names,
                                      std::initializer_list<std::string_view> statements, bool math_allowed);

// A failure report of a read statement on the named file. Returns its code.
inline std::string_view check_read_failure_report(std::string_view report, std::string_view file_name) {
  return check_failure_report(report, {file_name}, {"READ"}, false);
}

}  // namespace kest::fuzz

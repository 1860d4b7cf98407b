#pragma once
// Checks of the fuzz targets. A broken invariant is a finding: it is described on standard error
// and the process aborts, so that libFuzzer keeps the input and a replay fails.
#include <string_view>

namespace kest::fuzz {

[[noreturn]] void broken_invariant(std::string_view what, std::string_view detail = {});

inline void check(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) broken_invariant(what, detail);
}

// A failure report of a read statement on the named file: CR LF, "run-time error F" with four
// digits, ": READ(" file name ")", CR LF, "- " and one message line of printable ASCII, CR LF.
// Returns its code, such as "F6501".
std::string_view check_read_failure_report(std::string_view report, std::string_view file_name);

}  // namespace kest::fuzz

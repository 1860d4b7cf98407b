#pragma once
// Runs record-layer code in-process and returns the failure report main10 writes to standard
// error when the code ends the run with a failure; an empty string when it did not fail.
#include <gtest/gtest.h>

#include <string>

#include "record_io/record_io.hpp"

namespace kest::testing {

template <class Code>
std::string failure_report_of(Code&& code) {
  try {
    code();
  } catch (const RunFailure& failure) {
    return failure_report(failure);
  }
  return "";
}

// The first line of a failure report: "run-time error F6501: READ(name)".
inline std::string report_head(const std::string& report) {
  const std::size_t start = report.rfind("\r\n", 0) == 0 ? 2 : 0;
  return report.substr(start, report.find("\r\n", start) - start);
}

}  // namespace kest::testing

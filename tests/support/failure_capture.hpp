#pragma once
// Runs record-layer code in-process and returns the failure report it wrote to standard error
// when it ended the run; an empty string when it did not end the run.
#include <gtest/gtest.h>

#include <string>

#include "record_io/record_io.hpp"

namespace kest::testing {

template <class Code>
std::string failure_report_of(Code&& code) {
  ::testing::internal::CaptureStderr();
  try {
    code();
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.exit_status, 1);
    return ::testing::internal::GetCapturedStderr();
  }
  ::testing::internal::GetCapturedStderr();
  return "";
}

// The first line of a failure report: "run-time error F6501: READ(name)".
inline std::string report_head(const std::string& report) {
  const std::size_t start = report.rfind("\r\n", 0) == 0 ? 2 : 0;
  return report.substr(start, report.find("\r\n", start) - start);
}

}  // namespace kest::testing

// The start and the end of a run: the deleted-report count, the stop line, the exit status.
#include <gtest/gtest.h>

#include "support/whole_run.hpp"

namespace kest::testing {
namespace {

// Each expected console below follows this line with one empty record.
const std::string STOP_LINE = "Stop - Program terminated.\r\n";

TEST(StartAndStop, ShowsZeroWhenNoOldErrorReportExisted) {
  RunFolder folder;
  // Default inputs, so the run ends normally without writing a report.
  Inputs{}.write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.console, "          0\r\n" + STOP_LINE + "\r\n");
  EXPECT_EQ(r.errors, "");
  EXPECT_FALSE(folder.exists("ERROR.TXT"));
}

TEST(StartAndStop, DeletesAnOldErrorReportAndShowsOne) {
  RunFolder folder;
  Inputs{}.write_to(folder);
  folder.write("ERROR.TXT", " old report\r\n");
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 0);
  // The count shows the one old report that was deleted.
  EXPECT_EQ(r.console, "          1\r\n" + STOP_LINE + "\r\n");
  EXPECT_FALSE(folder.exists("ERROR.TXT"));
}

TEST(StartAndStop, KeepsAReadOnlyErrorReportAndShowsZero) {
  RunFolder folder;
  Inputs{}.write_to(folder);
  folder.write("ERROR.TXT", " old report\r\n");
  // With only read permissions the old report stays in place and the count stays 0; the exit
  // status is not checked here.
  std::filesystem::permissions(folder.path() / "ERROR.TXT", std::filesystem::perms::owner_read |
                                                                 std::filesystem::perms::group_read);
  const RunResult r = folder.run();
  EXPECT_EQ(r.console, "          0\r\n" + STOP_LINE + "\r\n");
  EXPECT_EQ(folder.read("ERROR.TXT"), " old report\r\n");
}

TEST(StartAndStop, ArgumentsAreIgnored) {
  RunFolder a, b;
  Inputs{}.write_to(a);
  Inputs{}.write_to(b);
  const RunResult plain = a.run();
  // The arguments change neither the console, the exit status nor any file in the folder.
  const RunResult with_arguments = b.run({"--help", "x.txt"});
  EXPECT_EQ(with_arguments.exit_status, plain.exit_status);
  EXPECT_EQ(with_arguments.console, plain.console);
  EXPECT_EQ(b.files(), a.files());
}

TEST(StartAndStop, AMissingInputFileIsCreatedEmptyAndTheReadFails) {
  RunFolder folder;
  Inputs inputs;
  inputs.write_to(folder);
  // The file is removed after the inputs are written, so the run finds it missing.
  std::filesystem::remove(folder.path() / "qdqd.txt");
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 1);
  // Only the count record appears; the failing read ends the run before the stop line.
  EXPECT_EQ(r.console, "          0\r\n");
  EXPECT_EQ(r.errors.rfind("\r\nrun-time error F6501: READ(qdqd.txt)\r\n- ", 0), 0u) << r.errors;
  // Only the head and the closing CR LF are fixed; the middle of the message is not checked.
  EXPECT_EQ(r.errors.substr(r.errors.size() - 2), "\r\n");
  EXPECT_EQ(folder.read("qdqd.txt"), "") << "the missing file stays behind, empty";
  EXPECT_FALSE(folder.exists("continum.txt"));
  EXPECT_FALSE(folder.exists("ERROR.TXT"));
}

struct FaultCase {
  const char* fault;
  const char* report;
};

// Makes test names and failure messages show the fault argument.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.fault; }

class FloatingPointFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FloatingPointFaults, ReportCloseUnitsAndExitOne) {
  RunFolder folder;
  // Runs the probe program instead of main10, with the fault name as its only argument.
  const RunResult r = folder.run({GetParam().fault}, FP_FAULT_PROBE_PATH);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.errors, GetParam().report);
  EXPECT_EQ(r.console, "BEFORE THE FAULT\r\n") << "the open console line is ended";
  // 42 as an INTEGER in 11 columns, proving the unit's buffer is flushed before exit.
  EXPECT_EQ(folder.read("probe.txt"), "          42\r\n") << "buffered output reaches its file";
}

// The conversion case expects the invalid report because the probe raises it through math_failure
// with FpFault::invalid.
INSTANTIATE_TEST_SUITE_P(
    EachFault, FloatingPointFaults,
    ::testing::Values(
        FaultCase{"invalid", "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n"},
        FaultCase{"divide",
                  "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
        FaultCase{"overflow", "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n"},
        FaultCase{"conversion",
                  "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n"}));

}  // namespace
}  // namespace kest::testing

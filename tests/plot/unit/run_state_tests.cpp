// What ERROR.TXT says about main10's last run: the report as one line, and whether the run went
// on after it. The reports are main10's own bytes (tests/run/profile_components_tests.cpp).
#include <gtest/gtest.h>

#include "commands/plot/run_state.hpp"
#include "support/whole_run.hpp"

namespace kest::plot {
namespace {

using testing::RunFolder;

// One ERROR.TXT: its bytes as main10 writes them, the single line read_error_report should make of
// them, and whether the run went on after the report.
struct ReportCase {
  std::string name;
  std::string bytes;
  std::string text;
  bool went_on;
};

class ErrorReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ErrorReports, ReadAsOneLine) {
  RunFolder folder;
  folder.write("ERROR.TXT", GetParam().bytes);
  // The context's prefix is the folder path with a trailing "/", so ERROR.TXT is looked for inside
  // that folder.
  const RecordContext context(folder.path().string() + "/");
  const std::optional<ErrorReport> report = read_error_report(context);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->text, GetParam().text);
  EXPECT_EQ(report->went_on, GetParam().went_on);
}

// Only a solver's non-convergence report on the first line counts as a run that went on; every
// other report ends it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorReports,
    ::testing::Values(
        ReportCase{"UnknownShape", " UNKNOWN SHAPE CODE g IN LINE           2\r\n", "UNKNOWN SHAPE CODE g IN LINE 2", false},
        ReportCase{"Calibration", " ERROR ON TERENNING  pixel INTO flux CLIBRATION ERROR\r\n",
                   "ERROR ON TERENNING pixel INTO flux CLIBRATION ERROR", false},
        ReportCase{"VoigtSolver",
                   " Trable on calculating full half width of Voigt, NEWTON-RAPHSON method\r\n"
                   " NO converge after          15 iterations\r\n",
                   "Trable on calculating full half width of Voigt, NEWTON-RAPHSON method NO converge after 15 "
                   "iterations",
                   true},
        ReportCase{"RotationGaussSolver",
                   " Trable on calculating full half width of Rotate-Gauss, NEWTON-RAPHSON method\r\n"
                   " NO converge after          15 iterations\r\n",
                   "Trable on calculating full half width of Rotate-Gauss, NEWTON-RAPHSON method NO converge after "
                   "15 iterations",
                   true},
        // The solver's words on a second line are no solver's report.
        ReportCase{"SolverTextLater",
                   " erf-erf<0 ERROR ON CALCULATION\r\n Trable on calculating full half width of Voigt, NEWTON-RAPHSON method\r\n",
                   "erf-erf<0 ERROR ON CALCULATION Trable on calculating full half width of Voigt, NEWTON-RAPHSON method",
                   false},
        ReportCase{"Empty", "", "", false}),
    [](const auto& info) { return info.param.name; });

// No report when ERROR.TXT is missing, and none when the name is taken by a folder.
TEST(ErrorReports, NoFileNoReport) {
  RunFolder folder;
  EXPECT_FALSE(read_error_report(RecordContext(folder.path().string() + "/")).has_value());
  std::filesystem::create_directory(folder.path() / "ERROR.TXT");
  EXPECT_FALSE(read_error_report(RecordContext(folder.path().string() + "/")).has_value());
}

}  // namespace
}  // namespace kest::plot

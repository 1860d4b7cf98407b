// The limb-darkened rotation shape D in main10-fit, run whole in fresh folders: v sin i, the
// Gaussian sigma and the limb-darkening coefficient recovered together from a noiseless line
// from any start of the coefficient (its bounds included); bounds of the coefficient that leave
// a side out; and every bad coefficient refused with one line.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

namespace fs = std::filesystem;

// The REAL spacing of line centres between 4096 and 8192 Angstrom: 2^-11.
constexpr double CENTRE_SPACING = 1.0 / 2048.0;

// The values of the one D record, as fsm.txt writes them.
struct LineValues {
  std::string TAU, VSINI, SIGMA, SHIFT, EPSILON;
};
// v sin i 40 km/s at 6562 Angstrom (a rotational half width of 0.875 Angstrom, six samples of the
// synthetic case's grid), a Gaussian sigma of 0.2 Angstrom, central optical depth 0.5, limb
// darkening 0.6, shifted by 0.1 Angstrom, on the synthetic case's continuum 0.5 + 0.08 t.
const LineValues TRUE_LINE{"0.5", "40.0", "0.2", "0.1", "0.6"};

std::string d_record(const LineValues& v, const std::string& shape = "D") {
  return "A " + shape + " x " + v.VSINI + " " + v.SIGMA + " " + v.TAU + " 0.0 0.0 " + v.SHIFT + " x 6562.0 " +
         v.EPSILON + " 0.0   a limb-darkened line\r\n";
}

std::string d_fsm(const LineValues& v, const std::string& C0 = "0.5") {
  return synthetic::fsm_with(C0, "0.08", d_record(v));
}

const std::vector<std::string> FREE_LINE = {"--free", "1.TAU",   "--free", "1.WIDTH",   "--free", "1.WIDTH2",
                                            "--free", "1.SHIFT", "--free", "1.EPSILON", "--free", "C0"};

class NoiselessRecovery : public ::testing::TestWithParam<const char*> {};

// The observation is main10's model on the observed scale, as RDF.txt writes it (7 significant
// digits: 1e-7 of the model flux), and the fit's model is rounded to REAL (2^-24 to 2^-23 near
// 1): at the fitted point the residual is this rounding alone, and the reported sigmas are what
// it makes of the parameters. The rounding is no independent noise (it follows the smooth model
// from sample to sample), so the parameters are allowed six of these sigmas, not three; v sin i
// and sigma must also be known to 1e-4 of themselves, and the coefficient to 1e-4, for the
// sigmas to mean anything. A start on either bound of the coefficient needs a difference step
// that does not vanish at 0 and keeps inside 0 to 1 at 1.
TEST_P(NoiselessRecovery, GivesBackVsiniSigmaAndLimbDarkening) {
  RunFolder folder;
  const LineValues start{"0.4", "48.0", "0.24", "0.0", GetParam()};
  synthetic::write_observation(folder, d_fsm(TRUE_LINE), d_fsm(start, "0.55"), 0.0, 1, false);
  const RunResult result = fit(folder, FREE_LINE);
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const std::string json = folder.read("fit-report.json").value_or("");
  EXPECT_EQ(reported_number(json, "converged"), 1.0) << json;
  // Two REAL spacings of the model near 1 (2^-23 each).
  EXPECT_LT(reported_number(json, "rms"), 2.0 * FLT_EPSILON);
  const auto reported = reported_parameters(json);
  const struct {
    const char* name;
    double truth, known_to;
  } recovered[] = {{"1.WIDTH", 40.0, 40.0 * 1e-4}, {"1.WIDTH2", 0.2, 0.2 * 1e-4}, {"1.EPSILON", 0.6, 1e-4}};
  for (const auto& r : recovered) {
    const ReportedParameter& p = reported.at(r.name);
    EXPECT_LT(p.sigma, r.known_to) << r.name;
    EXPECT_LE(std::fabs(p.fitted - r.truth), 6.0 * p.sigma) << r.name << " = " << p.fitted << " +- " << p.sigma;
  }
  EXPECT_LE(std::fabs(reported.at("1.SHIFT").fitted - 0.1), CENTRE_SPACING);
}

INSTANTIATE_TEST_SUITE_P(FromEveryStartOfTheCoefficient, NoiselessRecovery, ::testing::Values("0.0", "0.3", "1.0"),
                         [](const auto& info) { return "Start" + std::to_string(info.index); });

struct BoundsCase {
  const char* argument;
  double lower, upper;  // as the report gives them
};
void PrintTo(const BoundsCase& c, std::ostream* out) { *out << c.argument; }

class CoefficientBounds : public ::testing::TestWithParam<BoundsCase> {};

// A side of EPSILON's bounds left out is its limit, 0 or 1, never open: main10 refuses a
// coefficient beyond them.
TEST_P(CoefficientBounds, ASideLeftOutIsTheLimit) {
  RunFolder folder;
  synthetic::write_observation(folder, d_fsm(TRUE_LINE), d_fsm(TRUE_LINE), 0.0, 1, false);
  const RunResult result = fit(folder, {"--free", GetParam().argument});
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const std::string json = folder.read("fit-report.json").value_or("");
  EXPECT_EQ(reported_number(json, "lower_bound"), GetParam().lower);
  EXPECT_EQ(reported_number(json, "upper_bound"), GetParam().upper);
}

INSTANTIATE_TEST_SUITE_P(WrittenOrLeftOut, CoefficientBounds,
                         ::testing::Values(BoundsCase{"1.EPSILON", 0.0, 1.0}, BoundsCase{"1.EPSILON=0.25:", 0.25, 1.0},
                                           BoundsCase{"1.EPSILON=:0.75", 0.0, 0.75},
                                           BoundsCase{"1.EPSILON=:", 0.0, 1.0}));

struct BadCoefficient {
  const char* what;
  std::string record;  // the one component record
  std::vector<std::string> arguments;
  std::string error;  // the whole of standard error
};
void PrintTo(const BadCoefficient& c, std::ostream* out) { *out << c.what; }

LineValues with_epsilon(const char* EPSILON) {
  LineValues v = TRUE_LINE;
  v.EPSILON = EPSILON;
  return v;
}

class BadLimbDarkening : public ::testing::TestWithParam<BadCoefficient> {};

TEST_P(BadLimbDarkening, OneLineExitTwoAndNothingWritten) {
  const BadCoefficient& c = GetParam();
  RunFolder folder;
  Inputs in;
  in.voigt = "1\r\n0.01 5.0\r\n";
  in.fsm = synthetic::fsm_with("1.0", "0.0", c.record);
  in.spectrum = "3 0 0\r\n6561.0 100.0\r\n6562.0 90.0\r\n6563.0 100.0\r\n";
  in.write_to(folder);
  const std::map<std::string, std::string> before = folder.files();
  const RunResult result = folder.run(c.arguments, MAIN10_FIT_PATH);
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.errors, "main10-fit: " + c.error + "\n");
  EXPECT_EQ(result.console, "");
  EXPECT_EQ(folder.files(), before);
}

INSTANTIATE_TEST_SUITE_P(
    EveryBadCoefficient, BadLimbDarkening,
    ::testing::Values(
        BadCoefficient{"StartAboveOne", d_record(with_epsilon("1.5")), {"--free", "1.EPSILON"},
                       "--free 1.EPSILON: the start value 1.5 lies outside 0 to 1 (main10 stops at record 1 with "
                       "LIMB DARKENING ... OUTSIDE 0 TO 1)"},
        BadCoefficient{"StartBelowZero", d_record(with_epsilon("-0.1")), {"--free", "1.EPSILON=0:0.5"},
                       "--free 1.EPSILON=0:0.5: the start value -0.100000001 lies outside 0 to 1 (main10 stops at "
                       "record 1 with LIMB DARKENING ... OUTSIDE 0 TO 1)"},
        BadCoefficient{"OtherFieldOfARefusedRecord", d_record(with_epsilon("1.5")), {"--free", "1.TAU"},
                       "--free 1.TAU: record 1 is not applied: main10 ends at record 1 (its limb-darkening "
                       "coefficient 1.5 lies outside 0 to 1)"},
        BadCoefficient{"LowerBoundBelowZero", d_record(TRUE_LINE), {"--free", "1.EPSILON=-0.5:1"},
                       "--free 1.EPSILON=-0.5:1: the bounds of 1.EPSILON must lie within 0:1 (main10 refuses a "
                       "limb-darkening coefficient beyond them)"},
        BadCoefficient{"UpperBoundAboveOne", d_record(TRUE_LINE), {"--free", "1.EPSILON=0.2:1.5"},
                       "--free 1.EPSILON=0.2:1.5: the bounds of 1.EPSILON must lie within 0:1 (main10 refuses a "
                       "limb-darkening coefficient beyond them)"},
        BadCoefficient{"OneSidedBoundBelowZero", d_record(TRUE_LINE), {"--free", "1.EPSILON=-1:"},
                       "--free 1.EPSILON=-1:: the bounds of 1.EPSILON must lie within 0:1 (main10 refuses a "
                       "limb-darkening coefficient beyond them)"},
        BadCoefficient{"LowerBoundAtTheUpperLimit", d_record(TRUE_LINE), {"--free", "1.EPSILON=1:"},
                       "--free 1.EPSILON=1:: the lower bound must lie below the upper bound"},
        BadCoefficient{"BoundsExcludingTheStart", d_record(TRUE_LINE), {"--free", "1.EPSILON=0.7:"},
                       "--free 1.EPSILON=0.7:: the start value 0.600000024 lies outside the bounds"},
        BadCoefficient{"NotANumber", d_record(with_epsilon("nan")), {"--free", "1.EPSILON"},
                       "fsm.txt: line 8: 'nan' is not a REAL value (run-time error F6103)"},
        BadCoefficient{"CoefficientOfTheUniformDisc", d_record(TRUE_LINE, "M"), {"--free", "1.EPSILON"},
                       "--free 1.EPSILON: 1.EPSILON has no effect on shape 'M' (only the shape D reads it)"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kest::testing

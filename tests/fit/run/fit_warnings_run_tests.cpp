// main10-fit run whole in fresh folders where the model misleads: a damped line fitted with the
// quadrature shape V and with the exact shape F from two starts, a damping ratio that runs past
// VHI, records main10 applies otherwise than they read, and the restarts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

// Noise of sigma 0.2 on the observed scale, 0.002 on the model flux scale, given in FDftn.txt.
constexpr double NOISE = 0.2;
constexpr std::uint64_t SEED = 20240612;

// The REAL spacing of line centres between 4096 and 8192 Angstrom, 2^-11: the finest step of a
// fitted shift, whatever its uncertainty.
constexpr double CENTRE_SPACING = 1.0 / 2048.0;

// Fits that end in one minimum agree far within the uncertainties. Each stops when a step lowers
// chi^2 by less than 1e-4 (its change over one sigma), within a few 1e-4 of the minimum's chi^2
// and so within about sqrt(5e-4) = 0.02 sigma of it along any parameter; two fits then agree to
// twice that, 0.05 sigma, and a shift to within its REAL spacing too.
constexpr double SAME_MINIMUM = 0.05;
double same_minimum(const std::string& name, double sigma) {
  return name.find("SHIFT") != std::string::npos ? std::max(SAME_MINIMUM * sigma, CENTRE_SPACING)
                                                 : SAME_MINIMUM * sigma;
}

// Two starts of the damped line, 20 to 25 % off the truth on either side.
const damped::Line LOW_START{0.8, 1.5, 2.4, 0.15};
const damped::Line HIGH_START{1.2, 2.5, 3.6, 0.25};

bool has_warning(const std::vector<ReportedWarning>& warnings, const std::string& kind, int record) {
  for (const ReportedWarning& w : warnings) {
    if (w.kind == kind && w.record == record) return true;
  }
  return false;
}

struct DampedFit {
  std::map<std::string, ReportedParameter> parameters;
  double chi2 = 0;
  std::vector<ReportedWarning> warnings;
  std::string errors;
};

// The damped line observed with noise (its truth of shape F), fitted with `shape` from `start`,
// its free parameters `free` (damped::free_all() when none) and the `extra` arguments.
DampedFit fit_damped(char shape, const damped::Line& start, std::vector<std::string> extra = {},
                     std::vector<std::string> free = {}) {
  RunFolder folder;
  synthetic::write_observation(folder, damped::fsm('F'), damped::fsm(shape, start), NOISE, SEED, true);
  std::vector<std::string> arguments = free.empty() ? damped::free_all() : free;
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  const RunResult result = fit(folder, arguments);
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  const std::string json = folder.read("fit-report.json").value_or("");
  return {reported_parameters(json), reported_number(json, "chi2"), reported_warnings(json), result.errors};
}

TEST(FitWarningsRun, ExactVoigtReachesOneMinimumFromTwoStartsAndTheQuadratureWarns) {
  const DampedFit low = fit_damped('F', LOW_START);
  const DampedFit high = fit_damped('F', HIGH_START);
  // One minimum: the same chi^2, and every value far closer than its uncertainty.
  EXPECT_NEAR(low.chi2, high.chi2, 1e-3);
  for (const auto& [name, p] : low.parameters) {
    EXPECT_LE(std::fabs(p.fitted - high.parameters.at(name).fitted), same_minimum(name, p.sigma)) << name;
  }
  for (const DampedFit* f : {&low, &high}) {
    EXPECT_FALSE(has_warning(f->warnings, "voigt_quadrature", 1));
    EXPECT_FALSE(has_warning(f->warnings, "rough_chi2", 1));
    EXPECT_EQ(f->errors.find("warning"), std::string::npos) << f->errors;
  }
  // The same observation and starts with the quadrature shape: it departs from the profile the
  // observation was made with, and main10-fit says so in both reports and on standard error.
  for (const damped::Line& start : {LOW_START, HIGH_START}) {
    const DampedFit v = fit_damped('V', start);
    EXPECT_TRUE(has_warning(v.warnings, "voigt_quadrature", 1));
    EXPECT_TRUE(has_warning(v.warnings, "rough_chi2", 1));
    EXPECT_NE(v.errors.find("main10-fit: warning: record 1: the quadrature of the shape V departs from the exact "
                            "Voigt profile"),
              std::string::npos)
        << v.errors;
    EXPECT_NE(v.errors.find("change the shape of record 1 from V to F"), std::string::npos) << v.errors;
  }
}

TEST(FitWarningsRun, ADampingRatioThatRunsPastVhiIsNamedWithItsDegeneracy) {
  // A Lorentz line observed; the V record's damping ratio grows without bounds towards the
  // Lorentz limit (its best V lies near a = 3.5), crosses VHI = 2, and the record becomes L,
  // where WIDTH2 does nothing.
  RunFolder folder;
  const std::string lorentz = synthetic::fsm_with("1.0", "0.0", "A L x 1.0 0.0 1.0 0.0 0.0 0.2 x 6562.8 0.0 0.0\r\n");
  const std::string voigt = synthetic::fsm_with("1.0", "0.0", "A V x 1.0 1.5 1.0 0.0 0.0 0.2 x 6562.8 0.0 0.0\r\n");
  synthetic::write_observation(folder, lorentz, voigt, NOISE, SEED, true);
  folder.write("VoigtFtn.txt", "1\r\n0.01 2.0\r\n");
  const RunResult result = fit(folder, {"--free", "1.TAU", "--free", "1.WIDTH", "--free", "1.WIDTH2"});
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const std::string json = folder.read("fit-report.json").value_or("");
  const std::vector<ReportedWarning> warnings = reported_warnings(json);
  ASSERT_TRUE(has_warning(warnings, "damping_outside_limits", 1)) << json;
  ASSERT_TRUE(has_warning(warnings, "undetermined_covariance", 1)) << json;
  for (const ReportedWarning& w : warnings) {
    if (w.kind == "damping_outside_limits") {
      EXPECT_NE(w.message.find("record 1: 1.WIDTH2 ended at "), std::string::npos) << w.message;
      EXPECT_NE(w.message.find("above VHI = 2 of VoigtFtn.txt: main10 applies the record as a Lorentz (L)"),
                std::string::npos)
          << w.message;
      EXPECT_NE(w.message.find("--free 1.WIDTH2=0.01:2"), std::string::npos) << w.message;
    }
    if (w.kind == "undetermined_covariance") {
      EXPECT_NE(w.message.find("the model does not change along 1.WIDTH2 alone"), std::string::npos) << w.message;
    }
  }
  // The record's own warning about its limits is not said twice.
  int damping = 0;
  for (const ReportedWarning& w : warnings) damping += w.kind == "damping_outside_limits" ? 1 : 0;
  EXPECT_EQ(damping, 1);
  EXPECT_NE(folder.read("fit-report.txt").value_or("").find("\n  damping_outside_limits: record 1: 1.WIDTH2 ended at"),
            std::string::npos);
}

TEST(FitWarningsRun, AParameterPressingOnItsBoundEndsWhereTheFitWithItHeldThereEnds) {
  // The damping ratio is 2 in truth and bounded to 1.5 at most: it ends on its bound, and the
  // others must end where they end with the damping ratio held at 1.5 (the projected step alone
  // creeps along the bound and stops short of that).
  const damped::Line start{1.2, 1.0, 3.6, 0.25};
  const DampedFit bounded =
      fit_damped('F', start, {"--free", "1.WIDTH2=0.01:1.5"}, {"--free", "1.TAU", "--free", "1.WIDTH", "--free", "1.SHIFT"});
  damped::Line held = start;
  held.WIDTH2 = 1.5;
  const DampedFit fixed = fit_damped('F', held, {}, {"--free", "1.TAU", "--free", "1.WIDTH", "--free", "1.SHIFT"});
  EXPECT_EQ(bounded.parameters.at("1.WIDTH2").fitted, 1.5);
  EXPECT_NEAR(bounded.chi2, fixed.chi2, 1e-3);
  for (const auto& [name, p] : fixed.parameters) {
    EXPECT_LE(std::fabs(bounded.parameters.at(name).fitted - p.fitted), same_minimum(name, p.sigma)) << name;
  }
  // Far from the truth's minimum: the bound matters.
  EXPECT_GT(bounded.chi2, fit_damped('F', start).chi2 + 100);
}

TEST(FitWarningsRun, RecordsAppliedOtherwiseThanTheyReadAreNamedAtTheFittedPoint) {
  // Record 1 of kind 'a' is an emission to main10; record 2 has a negative sigma.
  RunFolder folder;
  const std::string records =
      "a G x 1.0 0.0 0.5 0.2 0.0 0.0 x 6555.0 0.0 0.0\r\n"
      "A G x -0.7 0.0 0.4 0.0 0.0 0.0 x 6575.0 0.0 0.0\r\n";
  synthetic::write_observation(folder, synthetic::fsm_with("1.0", "0.0", records),
                               synthetic::fsm_with("1.0", "0.0", records), NOISE, SEED, true);
  const RunResult result = fit(folder, {"--free", "2.TAU", "--free", "C0"});
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const std::vector<ReportedWarning> warnings = reported_warnings(folder.read("fit-report.json").value_or(""));
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].kind, "kind_letter");
  EXPECT_EQ(warnings[0].record, 1);
  EXPECT_EQ(warnings[1].kind, "negative_width");
  EXPECT_EQ(warnings[1].record, 2);
  EXPECT_NE(result.errors.find("main10-fit: warning: record 1: kind 'a' is not an absorption: "), std::string::npos)
      << result.errors;
  EXPECT_NE(result.errors.find("main10-fit: warning: record 2: WIDTH -0.7 is negative: main10 drops its sign and "
                               "applies 0.7"),
            std::string::npos)
      << result.errors;
}

TEST(FitWarningsRun, RestartsFromTheExactProfileMeetOneMinimumAndAgreeWithTheFitFromTheStart) {
  const DampedFit plain = fit_damped('F', HIGH_START);
  RunFolder folder;
  synthetic::write_observation(folder, damped::fsm('F'), damped::fsm('F', HIGH_START), NOISE, SEED, true);
  std::vector<std::string> arguments = damped::free_all();
  arguments.insert(arguments.end(), {"--restarts", "4"});
  const RunResult result = fit(folder, arguments);
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const std::string json = folder.read("fit-report.json").value_or("");
  EXPECT_NEAR(reported_number(json, "chi2"), plain.chi2, 1e-3);
  for (const auto& [name, p] : reported_parameters(json)) {
    EXPECT_LE(std::fabs(p.fitted - plain.parameters.at(name).fitted), same_minimum(name, p.sigma)) << name;
  }
  // One line per start, the first named as the one of fsm.txt, and the count of minima.
  for (int start = 1; start <= 5; ++start) {
    const std::string line = "main10-fit: start " + std::to_string(start) + " of 5" + (start == 1 ? " (fsm.txt)" : "") +
                             ": converged after ";
    EXPECT_NE(result.errors.find(line), std::string::npos) << line << "\n" << result.errors;
  }
  EXPECT_NE(result.errors.find("main10-fit: 5 starts met 1 distinct minimum; kept the lowest, from start "),
            std::string::npos)
      << result.errors;
  EXPECT_NE(json.find("\"restarts\": {\"restarts\": 4, \"seed\": 6563, "), std::string::npos) << json;
  const std::string text = folder.read("fit-report.txt").value_or("");
  EXPECT_NE(text.find("1 distinct minimum (apart by more than"), std::string::npos) << text;
}

TEST(FitWarningsRun, TheSameSeedDrawsTheSameStartsAndAnotherOtherStarts) {
  const auto start_lines = [](const std::string& seed) {
    RunFolder folder;
    synthetic::write_observation(folder, damped::fsm('F'), damped::fsm('F', HIGH_START), NOISE, SEED, true);
    std::vector<std::string> arguments = damped::free_all();
    arguments.insert(arguments.end(), {"--restarts", "2", "--seed", seed, "--max-iterations", "2"});
    const RunResult result = fit(folder, arguments);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    // The start lines: after two iterations each start is still where its draw put it nearby.
    std::string lines;
    for (std::size_t at = result.errors.find("main10-fit: start "); at != std::string::npos;
         at = result.errors.find("main10-fit: start ", at + 1)) {
      lines += result.errors.substr(at, result.errors.find('\n', at) - at) + "\n";
    }
    return lines;
  };
  const std::string first = start_lines("7");
  EXPECT_EQ(first, start_lines("7"));
  EXPECT_NE(first, start_lines("8"));
}

}  // namespace
}  // namespace kest::testing

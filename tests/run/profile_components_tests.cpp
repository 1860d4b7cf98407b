// Voigt (V) and rotation-Gauss (M) components in whole runs: their model updates at every
// sample, the Voigt solver's console records and the profile errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "support/component_runs.hpp"

namespace kest::testing {
namespace {

// The first console record of every run: the count of old error reports deleted at the start,
// right-justified in an 11-column INTEGER field, so 0 here because no ERROR.TXT is written
// beforehand.
const std::string START = "          0\r\n";

// 1500 samples 0.1 apart from 6450.0; sample 1200 lies at 6569.9.
std::string long_spectrum() {
  // The count record names 1500 samples; each sample record that follows is a wavelength and an
  // intensity of 1.0.
  std::string text = "1500 0 0\r\n";
  char line[32];
  for (int i = 0; i < 1500; ++i) {
    // The wavelength is built from integers so its text has no rounding: i = 1199 gives 6450 + 119
    // and tenth 9, that is 6569.9.
    std::snprintf(line, sizeof line, "%d.%d 1.0\r\n", 6450 + i / 10, i % 10);
    text += line;
  }
  return text;
}

TEST(ProfileComponents, ReachLinesBeyondSampleOneThousand) {
  const std::string spectrum = long_spectrum();
  // All four lines are centred at 6569.9, sample 1200, covering absorption and emission for both V
  // and M.
  for (const std::string& line : {component("A", "V", "0.5", "0.5", "1.0", "0.0", "0.0", "6569.9"),
                                  component("A", "M", "20.0", "0.3", "1.0", "0.0", "0.0", "6569.9"),
                                  component("E", "V", "0.5", "0.5", "1.0", "2.0", "0.0", "6569.9"),
                                  component("E", "M", "20.0", "0.3", "1.0", "2.0", "0.0", "6569.9")}) {
    const ComponentRun r = run_components(line, spectrum);
    ASSERT_EQ(r.result.exit_status, 0) << line << r.result.errors;
    const auto model = r.model();
    ASSERT_EQ(model.size(), 1500u);
    const bool absorption = line[0] == 'A';
    // Index 1199 is the line centre: an absorption of TAU 1 gives exp(-1) = 0.3678795, and the
    // emission with AMPL 2.0 gives 1 + 2 (1 - exp(-1)) = 2.264241.
    EXPECT_EQ(model[1199], real_line(absorption ? "3.678795E-01" : "2.264241")) << line;
    // Sample 1196 lies 0.4 from the centre, still inside the line, so it must differ from the
    // continuum.
    EXPECT_NE(model[1195], real_line("1.000000")) << line;
    // Samples 1 and 1000 lie at least 20 from the centre and must keep the flat continuum of 1.
    EXPECT_EQ(model[0], real_line("1.000000")) << line;
    EXPECT_EQ(model[999], real_line("1.000000")) << line;
  }
}

TEST(ProfileComponents, VoigtShowsItsNewtonSteps) {
  // GW = 1/(2 * 0.1^2) = 50, a = 0.5, level 0.5 (TAU = 0): the start value 0.0987647 takes two steps.
  const ComponentRun r = run_components(component("A", "V", "0.1", "0.5", "0.0"));
  EXPECT_EQ(r.result.exit_status, 0);
  EXPECT_EQ(r.result.console, START + "LINE           1\r\n"
                                      "   9.853003E-02     2.346933E-04\r\n"
                                      "   9.853021E-02     1.788139E-07\r\n" +
                                  STOP_LINE + "\r\n");
  // With TAU = 0 the line has no depth, so the model equals the continuum.
  EXPECT_EQ(r.files.at("ViderOut.txt"), r.files.at("continum.txt")) << "TAU = 0 changes nothing";
}

TEST(ProfileComponents, KindSEvaluatesButLeavesTheModel) {
  // This E record with TAU 0 only sets the level to 0.5 that the following S record uses.
  const std::string level = component("E", "G", "1.0", "0.0", "0.0", "0.0", "0.0");  // PHALF = 0.5
  const ComponentRun s = run_components(level + component("S", "V", "0.1", "0.5", "1.0"));
  EXPECT_EQ(s.result.exit_status, 0);
  EXPECT_NE(s.result.console.find("LINE           2\r\n   9.853003E-02"), std::string::npos)
      << s.result.console;
  EXPECT_EQ(s.files.at("ViderOut.txt"), s.files.at("continum.txt"));
  const ComponentRun m = run_components(level + component("S", "M", "20.0", "0.3", "1.0"));
  EXPECT_EQ(m.result.exit_status, 0);
  // M shows no console record of its own; only the LINE records appear.
  EXPECT_EQ(m.result.console, START + "LINE           1\r\nLINE           2\r\n" + STOP_LINE + "\r\n");
  EXPECT_EQ(m.files.at("ViderOut.txt"), m.files.at("continum.txt"));
}

TEST(ProfileComponents, ALowerCaseKindLeavesTheLevelUnset) {
  // Kind "a" is an emission that does not set PHALF: the S record's Voigt start divides by zero.
  const ComponentRun r = run_components(component("a", "G", "1.0", "0.0", "1.0") +
                                        component("S", "V", "0.1", "0.5", "1.0"));
  EXPECT_EQ(r.result.exit_status, 1);
  // The whole standard-error text is compared, so the run ends at the zero divide with nothing
  // more written there.
  EXPECT_EQ(r.result.errors, "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
}

// Level 0.0173 (an emission of TAU 40 sets it) with damping 5: the Newton steps oscillate.
const std::string OSCILLATING_VOIGT =
    component("E", "G", "1.0", "0.0", "40.0") + component("S", "V", "0.5", "5.0", "1.0");
// Compared byte for byte with ERROR.TXT, so its spelling, spacing and the 11-column count must
// match exactly.
const std::string NO_CONVERGENCE_REPORT =
    " Trable on calculating full half width of Voigt, NEWTON-RAPHSON method\r\n"
    " NO converge after          15 iterations\r\n";

TEST(ProfileErrors, AVoigtSolveWithoutConvergenceIsReportedAndTheRunGoesOn) {
  // The Voigt input differs from the default only in its first value, 0.0 instead of 0.1.
  const ComponentRun r = run_components(OSCILLATING_VOIGT, SEVEN_SAMPLES, COMPONENT_HEADER, "1\r\n0.0 10.0\r\n");
  EXPECT_EQ(r.result.exit_status, 0);
  EXPECT_EQ(r.result.console.rfind(START + "LINE           1\r\nLINE           2\r\n"
                                           "       2.294470     8.037472E-02\r\n",
                                   0),
            0u)
      << r.result.console;
  const std::string steps = r.result.console.substr(r.result.console.find("       2.294470"));
  // From the first step to the end: 14 step records, the stop line and the empty line, 16 line
  // ends in all.
  EXPECT_EQ(std::count(steps.begin(), steps.end(), '\n'), 14 + 2) << "14 step records and the stop";
  // The report is written yet the run ends with status 0 and still writes RDF2.txt.
  EXPECT_EQ(r.files.at("ERROR.TXT"), NO_CONVERGENCE_REPORT);
  EXPECT_TRUE(r.has("RDF2.txt"));
}

TEST(ProfileErrors, ALaterReportReplacesAnEarlierOne) {
  // The solver's report, then the wavelength calibration error while RDF2.txt is written.
  const std::string equal_wavelengths =
      "components\r\n1\r\n0\r\n6500.0 6500.0\r\n1 101\r\n2.0 1\r\n1.0 11 1.0 0.0 0.0 0.0\r\n";
  // Equal wavelengths 6500 and 6500 make the calibration fail while RDF2.txt is written, after the
  // solver's report.
  const ComponentRun r = run_components(OSCILLATING_VOIGT, SEVEN_SAMPLES, equal_wavelengths, "1\r\n0.0 10.0\r\n");
  EXPECT_EQ(r.result.exit_status, 1);
  // Only the later report is left; the solver's report is gone.
  EXPECT_EQ(r.files.at("ERROR.TXT"), " ERROR ON TERENNING WAVE LENGTH INTO pixel  CLIBRATION ERROR\r\n");
}

TEST(ProfileErrors, ANegativeRotationVelocityStopsWithItsReport) {
  const ComponentRun r = run_components(component("A", "M", "-20.0", "0.3", "1.0"));
  EXPECT_EQ(r.result.exit_status, 1);
  // This stop shows the stop line, writes nothing to standard error and leaves no ViderOut.txt.
  EXPECT_EQ(r.result.console, START + "LINE           1\r\n" + STOP_LINE + "\r\n");
  EXPECT_EQ(r.result.errors, "");
  EXPECT_EQ(r.files.at("ERROR.TXT"), " erf-erf<0 ERROR ON CALCULATION\r\n");
  EXPECT_FALSE(r.has("ViderOut.txt"));
}

TEST(ProfileErrors, AZeroSigmaDividesByZero) {
  const ComponentRun r = run_components(component("A", "M", "20.0", "0.0", "1.0"));
  EXPECT_EQ(r.result.exit_status, 1);
  EXPECT_EQ(r.result.errors, "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
  EXPECT_FALSE(r.has("ViderOut.txt"));
}

TEST(ProfileErrors, NoLevelBeforeTheFirstAbsorptionOrEmissionDividesByZero) {
  for (const char* shape : {"V", "M"}) {
    const ComponentRun r = run_components(component("S", shape, "0.5", "0.5", "1.0"));
    EXPECT_EQ(r.result.exit_status, 1) << shape;
    EXPECT_EQ(r.result.console, START + "LINE           1\r\n") << shape;
    EXPECT_EQ(r.result.errors, "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n")
        << shape;
  }
}

}  // namespace
}  // namespace kest::testing

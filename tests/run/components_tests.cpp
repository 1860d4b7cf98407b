// Line components: the record loop, the simple shapes R, G, L and the model update.
#include <gtest/gtest.h>

#include "support/component_runs.hpp"

namespace kest::testing {
namespace {

// Copied into std::string so the expected console text can be built with operator+.
const std::string STOP = STOP_LINE;
const std::string HEADER = COMPONENT_HEADER;
const std::string SPECTRUM = SEVEN_SAMPLES;

TEST(ComponentLoop, CountsSkippedRecordsInTheLineNumbers) {
  const ComponentRun r = run_components(component("I", "G", "1.0", "0.0", "1.0") + component("A", "G", "1.0", "0.0", "1.0") +
                               component("E", "G", "1.0", "0.0", "1.0", "2.0"));
  EXPECT_EQ(r.result.exit_status, 0);
  EXPECT_EQ(r.result.console, "          0\r\nLINE           2\r\nLINE           3\r\n" + STOP + "\r\n");
}

// With no records the model written to ViderOut.txt matches continum.txt byte for byte, and only
// the first console line and the stop line appear.
TEST(ComponentLoop, AnEmptyComponentListLeavesTheContinuum) {
  const ComponentRun r = run_components("");
  EXPECT_EQ(r.result.console, "          0\r\n" + STOP + "\r\n");
  EXPECT_EQ(r.files.at("ViderOut.txt"), r.files.at("continum.txt"));
}

// The text after the W record is not valid input, so the exit status of 0 shows that nothing after
// W is read.
TEST(ComponentLoop, KindWEndsTheListAndLaterRecordsAreNeverRead) {
  const ComponentRun r = run_components(component("A", "G", "1.0", "0.0", "1.0") + component("W", "G", "1.0", "0.0", "0.0") +
                               "garbage 'never closed 1.5.2\r\n");
  EXPECT_EQ(r.result.exit_status, 0) << r.result.errors;
  EXPECT_EQ(r.result.console, "          0\r\nLINE           1\r\n" + STOP + "\r\n");
}

TEST(ComponentLoop, AnEmptyLineAfterTheLastRecordFailsTheExtraRead) {
  RunFolder folder;
  Inputs in;
  in.fsm = HEADER + component("A", "G", "1.0", "0.0", "1.0") + "\r\n";
  in.spectrum = SPECTRUM;
  in.write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.console, "          0\r\nLINE           1\r\n");
  EXPECT_EQ(r.errors.rfind("\r\nrun-time error F6501: READ(fsm.txt)\r\n- ", 0), 0u) << r.errors;
  EXPECT_FALSE(folder.exists("ViderOut.txt"));
}

// Dropping the last two characters removes the record's closing line break; the centre sample
// still reaches e^-1 = 0.3678795.
TEST(ComponentLoop, TheLastRecordMayEndWithoutALineBreak) {
  std::string last = component("A", "G", "1.0", "0.0", "1.0");
  last.resize(last.size() - 2);
  const ComponentRun r = run_components(last);
  EXPECT_EQ(r.result.exit_status, 0) << r.result.errors;
  EXPECT_EQ(r.model()[3], real_line("3.678795E-01"));
}

// One record and the text expected at the centre sample; name labels the case in test names and in
// failure messages.
struct CentreCase {
  const char* name;
  std::string component;
  std::string centre;
};

// Makes gtest print a failing case by its name.
void PrintTo(const CentreCase& c, std::ostream* out) { *out << c.name; }

class ShapeCentres : public ::testing::TestWithParam<CentreCase> {};

// Index 3 is the middle of the seven samples, where each shape's profile is 1.
TEST_P(ShapeCentres, TheCentreSampleSeesProfileOne) {
  const ComponentRun r = run_components(GetParam().component);
  ASSERT_EQ(r.result.exit_status, 0) << r.result.errors;
  EXPECT_EQ(r.model()[3], real_line(GetParam().centre));
}

// A depth of 1 gives e^-1 for absorptions and 1 + 2(1 − e^-1) = 2.264241 for an emission of 2.0.
// With depth 0 the last field, 3.0, is added at the centre whatever the field before it holds.
INSTANTIATE_TEST_SUITE_P(
    AbsorptionAndEmission, ShapeCentres,
    ::testing::Values(
        CentreCase{"RotationAbsorption", component("A", "R", "100.0", "0.0", "1.0"), "3.678795E-01"},
        CentreCase{"GaussAbsorption", component("A", "G", "1.0", "0.0", "1.0"), "3.678795E-01"},
        CentreCase{"LorentzAbsorption", component("A", "L", "1.0", "0.0", "1.0"), "3.678795E-01"},
        CentreCase{"RotationEmission", component("E", "R", "100.0", "0.0", "1.0", "2.0"), "2.264241"},
        CentreCase{"GaussEmission", component("E", "G", "1.0", "0.0", "1.0", "2.0"), "2.264241"},
        CentreCase{"LorentzEmission", component("E", "L", "1.0", "0.0", "1.0", "2.0"), "2.264241"},
        CentreCase{"AbsorptionWithoutDepth", component("A", "G", "1.0", "0.0", "0.0"), "1.000000"},
        CentreCase{"EmissionWithoutDepthAddsAmpl0", component("E", "G", "1.0", "0.0", "0.0", "9.0", "3.0"),
                   "4.000000"},
        CentreCase{"AmplHasNoEffectWithDepthZero", component("E", "L", "1.0", "0.0", "0.0", "7.0", "3.0"),
                   "4.000000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Samples 2 and 4 lie one width from the centre, so the two values on each side match. For the
// Gauss case the profile there is e^-0.5, which gives e^-0.6065 = 0.5452392.
TEST(Shapes, GaussAndLorentzOneSigmaFromTheCentre) {
  const ComponentRun gauss = run_components(component("A", "G", "1.0", "0.0", "1.0"));
  const ComponentRun lorentz = run_components(component("A", "L", "1.0", "0.0", "1.0"));
  EXPECT_EQ(gauss.model()[2], real_line("5.452392E-01"));
  EXPECT_EQ(gauss.model()[4], real_line("5.452392E-01"));
  EXPECT_EQ(lorentz.model()[2], real_line("6.777447E-01"));
  EXPECT_EQ(lorentz.model()[4], real_line("6.777447E-01"));
}

// model[0] and model[6] are samples 1 and 7; the two samples next to the centre must differ from
// the continuum.
TEST(Shapes, RotationIsZeroAtAndBeyondItsHalfWidth) {
  // 137.1324 km/s at 6563 is a half-width of just under 3: samples 1 and 7 (D = 3) keep 1.
  const ComponentRun r = run_components(component("A", "R", "137.1324", "0.0", "1.0"));
  const auto model = r.model();
  EXPECT_EQ(model[0], real_line("1.000000"));
  EXPECT_EQ(model[6], real_line("1.000000"));
  EXPECT_NE(model[1], real_line("1.000000"));
  EXPECT_NE(model[5], real_line("1.000000"));
}

// The width −1.5 must give exactly the same model as 1.5.
TEST(Shapes, ANegativeGaussianWidthActsAsItsMagnitude) {
  EXPECT_EQ(run_components(component("A", "G", "-1.5", "0.0", "1.0")).model(),
            run_components(component("A", "G", "1.5", "0.0", "1.0")).model());
}

// The fourth field may be 0.0 or 123.0 and the model stays identical for each of R, G and L.
TEST(Shapes, WidthTwoHasNoEffectOnTheSimpleShapes) {
  for (const char* shape : {"R", "G", "L"}) {
    EXPECT_EQ(run_components(component("A", shape, "1.0", "0.0", "1.0")).model(),
              run_components(component("A", shape, "1.0", "123.0", "1.0")).model())
        << shape;
  }
}

// A damping ratio of 0.05 below the limits gives the Gauss result and 20.0 above them gives the
// Lorentz result, for both V and v.
TEST(VoigtLimits, OutsideTheLimitsAVoigtRecordIsAGaussOrLorentzRecord) {
  const std::string gauss = component("A", "G", "1.0", "0.05", "1.0");
  const std::string lorentz = component("A", "L", "1.0", "20.0", "1.0");
  EXPECT_EQ(run_components(component("A", "V", "1.0", "0.05", "1.0")).model(), run_components(gauss).model());
  EXPECT_EQ(run_components(component("A", "v", "1.0", "0.05", "1.0")).model(), run_components(gauss).model());
  EXPECT_EQ(run_components(component("A", "V", "1.0", "20.0", "1.0")).model(), run_components(lorentz).model());
  // With VLO above VHI a damping ratio between them ends as Lorentz.
  EXPECT_EQ(run_components(component("A", "V", "1.0", "5.0", "1.0"), SPECTRUM, HEADER, "1\r\n10.0 1.0\r\n").model(),
            run_components(component("A", "L", "1.0", "5.0", "1.0")).model());
}

// Swapping the order of one absorption and one emission changes the centre value, because the
// record order changes the result.
TEST(ModelUpdate, AnAbsorptionScalesWhatComesBeforeIt) {
  const std::string a = component("A", "G", "1.0", "0.0", "1.0");
  const std::string e = component("E", "L", "2.0", "0.0", "1.0", "2.0");
  const ComponentRun a_then_e = run_components(a + e);
  const ComponentRun e_then_a = run_components(e + a);
  EXPECT_NE(a_then_e.model()[3], e_then_a.model()[3]);
  // e^-1 * (1 + 1.2642412) = 0.8328..., against 0.3678794 + 1.2642412.
  EXPECT_EQ(e_then_a.model()[3], real_line("8.329678E-01"));
  EXPECT_EQ(a_then_e.model()[3], real_line("1.632121"));
}

TEST(ModelUpdate, ARecordThatStopsEarlySeesTheAbsorptionsAmplitudes) {
  // The absorption sets AMPL = 0 and AMPL0 = TAU = 0.5; the next READ stops at "/" after TAU = 0,
  // so its emission adds AMPL0 * profile = 0.5 at the centre.
  const std::string absorption = component("A", "G", "1.0", "0.0", "0.5", "8.0", "9.0");
  // The "/" ends that READ early, so the fields after TAU keep the values left by the absorption.
  // The centre becomes e^-0.5 + 0.5 = 1.106531.
  const ComponentRun r = run_components(absorption + "E G x 1.0 0.0 0.0 /\r\n");
  ASSERT_EQ(r.result.exit_status, 0) << r.result.errors;
  EXPECT_EQ(r.model()[3], real_line("1.106531"));
  // The same model results from writing AMPL = 0 and AMPL0 = 0.5 out in full.
  EXPECT_EQ(r.model(), run_components(absorption + component("E", "G", "1.0", "0.0", "0.0", "0.0", "0.5")).model());
}

// Both lower-case e and lower-case a give the same model as an upper-case E record.
TEST(ModelUpdate, ALowerCaseKindIsAnEmission) {
  EXPECT_EQ(run_components(component("e", "G", "1.0", "0.0", "1.0", "2.0")).model(),
            run_components(component("E", "G", "1.0", "0.0", "1.0", "2.0")).model());
  EXPECT_EQ(run_components(component("a", "G", "1.0", "0.0", "1.0", "2.0")).model(),
            run_components(component("E", "G", "1.0", "0.0", "1.0", "2.0")).model());
}

TEST(ModelUpdate, KindSChangesNothing) {
  const ComponentRun r = run_components(component("S", "G", "1.0", "0.0", "1.0", "2.0"));
  EXPECT_EQ(r.result.console, "          0\r\nLINE           1\r\n" + STOP + "\r\n");
  EXPECT_EQ(r.files.at("ViderOut.txt"), r.files.at("continum.txt"));
}

// The second header field selects the mode. The disc line has height 2 only at 6563.0, the centre
// sample.
TEST(ModelUpdate, TheDiscLineOfModeOneIsScaledByLaterAbsorptions) {
  // Disc line of height 2 at the centre sample only; a Gauss absorption of depth 1 there.
  auto disc_header = [](char mode) {
    return std::string("components\r\n1\r\n") + mode +
           "\r\n0 0.0 0.0\r\n0.0 1.0\r\nsix\r\nseven\r\n6500.0 6600.0\r\n1 101\r\n2.0 1\r\n"
           "1.0 11 1.0 0.0 0.0 0.0\r\n";
  };
  auto run_mode = [&](char mode) {
    RunFolder folder;
    Inputs in;
    in.fsm = disc_header(mode) + component("A", "G", "1.0", "0.0", "1.0");
    in.spectrum = SPECTRUM;
    in.disc = "3\r\n6562.0 0.0\r\n6563.0 2.0\r\n6564.0 0.0\r\n";
    in.write_to(folder);
    EXPECT_EQ(folder.run().exit_status, 0);
    std::istringstream model(*folder.read("ViderOut.txt"));
    std::string line;
    // Keeps the fifth line of ViderOut.txt, which the expected values below are compared with.
    for (int i = 0; i < 5; ++i) std::getline(model, line);
    return line + "\n";
  };
  EXPECT_EQ(run_mode('1'), real_line("1.103638"));  // (1 + 2) * e^-1
  EXPECT_EQ(run_mode('2'), real_line("2.367879"));  // 1 * e^-1 + 2
}

TEST(Faults, AZeroGaussianWidthDividesByZeroEvenInASkippedRecord) {
  const ComponentRun r = run_components(component("I", "G", "0.0", "0.0", "1.0"));
  EXPECT_EQ(r.result.exit_status, 1);
  EXPECT_EQ(r.result.errors, "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
}

// A depth of −100 makes the absorption factor's exponent positive, and the factor overflows with
// M6104.
TEST(Faults, AnOverflowingAbsorptionFactorEndsTheRun) {
  const ComponentRun r = run_components(component("A", "G", "1.0", "0.0", "-100.0"));
  EXPECT_EQ(r.result.exit_status, 1);
  EXPECT_EQ(r.result.errors, "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n");
}

TEST(UnknownShape, IsRefusedRightAfterItsLineRecord) {
  const ComponentRun r = run_components(component("A", "G", "1.0", "0.0", "1.0") + component("I", "Q", "1.0", "0.0", "1.0") +
                               component("E", "x", "1.0", "0.0", "1.0"));
  EXPECT_EQ(r.result.exit_status, 1);
  EXPECT_EQ(r.result.console, "          0\r\nLINE           1\r\nLINE           3\r\n" + STOP + "\r\n");
  EXPECT_EQ(r.files.at("ERROR.TXT"), " UNKNOWN SHAPE CODE x IN LINE           3\r\n");
  EXPECT_EQ(r.files.count("ViderOut.txt"), 0u);
}

// A kind S record with shape Q runs to status 0 and leaves no ERROR.TXT.
TEST(UnknownShape, AKindSRecordNeverLooksAtItsShape) {
  const ComponentRun r = run_components(component("S", "Q", "1.0", "0.0", "1.0"));
  EXPECT_EQ(r.result.exit_status, 0);
  EXPECT_EQ(r.files.count("ERROR.TXT"), 0u);
}

}  // namespace
}  // namespace kest::testing

// The exact Voigt shape F and the limb-darkened rotation shape D in whole runs: the model at
// every sample, their one console record of the half width, the Voigt limits that F ignores, D's
// limb-darkening coefficient refused outside 0 to 1, and the letters that are not folded.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/component_runs.hpp"

namespace kest::testing {
namespace {

const std::string START = "          0\r\n";

// A record of 13 fields with the limb-darkening coefficient in EXTRA1.
std::string record(const std::string& kind, const std::string& shape, const std::string& width,
                   const std::string& width2, const std::string& tau, const std::string& extra1 = "0.0",
                   const std::string& wave0 = "6563.0") {
  return kind + " " + shape + " x " + width + " " + width2 + " " + tau + " 0.0 0.0 0.0 x " + wave0 + " " + extra1 +
         " 0.0\r\n";
}

// 1500 samples 0.1 apart from 6450.0; sample 1200 lies at 6569.9.
std::string long_spectrum() {
  std::string text = "1500 0 0\r\n";
  char line[32];
  for (int i = 0; i < 1500; ++i) {
    std::snprintf(line, sizeof line, "%d.%d 1.0\r\n", 6450 + i / 10, i % 10);
    text += line;
  }
  return text;
}

TEST(NewShapes, ExactVoigtWithoutDampingIsTheGaussToTheByte) {
  const std::string spectrum = long_spectrum();
  const ComponentRun f = run_components(record("A", "F", "0.4", "0.0", "0.8", "0.0", "6569.9"), spectrum);
  const ComponentRun g = run_components(record("A", "G", "0.4", "0.0", "0.8", "0.0", "6569.9"), spectrum);
  ASSERT_EQ(f.result.exit_status, 0) << f.result.errors;
  EXPECT_EQ(f.files.at("ViderOut.txt"), g.files.at("ViderOut.txt"));
  EXPECT_EQ(f.files.at("RDF2.txt"), g.files.at("RDF2.txt"));
  // Beyond sample 1000, where V and M never reach, F changes the model.
  EXPECT_NE(f.model()[1199], real_line("1.000000"));
}

TEST(NewShapes, ExactVoigtIgnoresTheVoigtLimitsThatTurnVIntoLorentz) {
  // a = 20 lies above VHI = 10: V becomes L, F stays the damped Voigt line.
  const ComponentRun v = run_components(record("A", "V", "0.2", "20.0", "1.0"));
  const ComponentRun l = run_components(record("A", "L", "0.2", "20.0", "1.0"));
  const ComponentRun f = run_components(record("A", "F", "0.2", "20.0", "1.0"));
  EXPECT_EQ(v.files.at("ViderOut.txt"), l.files.at("ViderOut.txt"));
  EXPECT_NE(f.files.at("ViderOut.txt"), l.files.at("ViderOut.txt"));
  EXPECT_EQ(f.model()[3], real_line("3.678795E-01")) << "1 at the centre: exp(-TAU)";
}

TEST(NewShapes, EachShowsItsHalfWidthInOneRecord) {
  // TAU = 0: level 0.5. F with a = 0 and sigma 0.1: the half width sigma sqrt(2 ln 2) =
  // 0.1177410. D: an absorption of 30 km/s at 6563, sigma 0.05, epsilon 0.6.
  const ComponentRun f = run_components(record("A", "F", "0.1", "0.0", "0.0"));
  ASSERT_EQ(f.result.exit_status, 0);
  const std::string head = START + "LINE           1\r\n";
  ASSERT_EQ(f.result.console.rfind(head, 0), 0u) << f.result.console;
  const std::string shown = f.result.console.substr(head.size());
  EXPECT_EQ(shown.rfind("   1.177410E-01  ", 0), 0u) << shown;
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 3) << "one record, the stop line and the empty line";

  const ComponentRun d = run_components(record("A", "D", "30.0", "0.05", "0.5", "0.6"));
  ASSERT_EQ(d.result.exit_status, 0);
  const std::string d_shown = d.result.console.substr(head.size());
  EXPECT_EQ(std::count(d_shown.begin(), d_shown.end(), '\n'), 3) << d_shown;
  EXPECT_NE(d.files.at("ViderOut.txt"), d.files.at("continum.txt"));
}

TEST(NewShapes, KindSBeforeAnyLevelDividesByZeroAsVDoes) {
  for (const char* shape : {"V", "F", "D"}) {
    const ComponentRun r = run_components(record("S", shape, "0.1", "0.5", "1.0", "0.5"));
    EXPECT_EQ(r.result.exit_status, 1) << shape;
    EXPECT_NE(r.result.errors.find("run-time error M6103: MATH"), std::string::npos) << shape << r.result.errors;
  }
}

TEST(NewShapes, ALimbDarkeningOutsideZeroToOneIsRefusedNamingTheLine) {
  for (const char* epsilon : {"-0.1", "1.5"}) {
    RunFolder folder;
    Inputs in;
    in.fsm = COMPONENT_HEADER + record("A", "G", "1.0", "0.0", "0.5") + record("A", "D", "50.0", "0.1", "0.5", epsilon);
    in.spectrum = SEVEN_SAMPLES;
    in.write_to(folder);
    folder.write("ViderOut.txt", "earlier");
    const RunResult r = folder.run();
    EXPECT_EQ(r.exit_status, 1) << epsilon;
    EXPECT_EQ(r.console, START + "LINE           1\r\nLINE           2\r\n" + STOP_LINE + "\r\n") << epsilon;
    const std::string report = folder.read("ERROR.TXT").value_or("");
    EXPECT_EQ(report.rfind(" LIMB DARKENING ", 0), 0u) << report;
    EXPECT_NE(report.find(" OUTSIDE 0 TO 1 IN LINE           2\r\n"), std::string::npos) << report;
    EXPECT_EQ(folder.read("ViderOut.txt"), "earlier") << "no result file is written";
  }
  // The limits themselves are taken.
  for (const char* epsilon : {"0.0", "1.0"}) {
    EXPECT_EQ(run_components(record("A", "D", "50.0", "0.1", "0.5", epsilon)).result.exit_status, 0) << epsilon;
  }
}

TEST(NewShapes, LowerCaseLettersAreNotFolded) {
  for (const char* shape : {"f", "d"}) {
    RunFolder folder;
    Inputs in;
    in.fsm = COMPONENT_HEADER + record("A", shape, "0.1", "0.5", "1.0", "0.5");
    in.spectrum = SEVEN_SAMPLES;
    in.write_to(folder);
    const RunResult r = folder.run();
    EXPECT_EQ(r.exit_status, 1) << shape;
    EXPECT_EQ(folder.read("ERROR.TXT").value_or("").rfind(std::string(" UNKNOWN SHAPE CODE ") + shape, 0), 0u)
        << shape;
  }
}

}  // namespace
}  // namespace kest::testing

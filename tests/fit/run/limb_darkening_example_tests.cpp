// The limb-darkening examples: v sin i of a rotating star's Mg II 4481 line fitted with the
// uniformly bright disc (shape M) and with the limb-darkened one (shape D, its coefficient fixed
// and free), on a synthetic echelle spectrum and on the real spectrum of HD 116608. Each fit of
// the READMEs' tables is run again with main10-fit on a copy of its example and gives the
// numbers the table shows; the synthetic observation is remade by its generator, and differs
// from its true model by the stated noise; the real one is what main10-import makes of the
// shipped text spectrum with the README's command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

const std::vector<std::string> SYNTHETIC_FIT = {"--free", "1.TAU", "--free", "1.WIDTH", "--free", "1.SHIFT",
                                                "--free", "C0"};
const std::vector<std::string> HD116608_FIT = {
    "--free", "1.TAU",   "--tie", "2.TAU=1.TAU",       "--free", "1.WIDTH", "--tie", "2.WIDTH=1.WIDTH",
    "--free", "1.WIDTH2", "--tie", "2.WIDTH2=1.WIDTH2", "--free", "1.SHIFT", "--tie", "2.SHIFT=1.SHIFT",
    "--free", "C0"};

std::vector<std::string> plus(std::vector<std::string> arguments, const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// A value of a README's table and its 1-sigma uncertainty, with the unit of their last digit as
// the table shows them: the fit must give both to within that unit.
struct Shown {
  const char* parameter;
  double value, sigma, last_digit;
};

// A number of the fit report that a README's table shows ("chi2", "rms"), with the unit of its
// last digit.
struct ShownNumber {
  const char* field;
  double value, last_digit;
};

struct ReadmeFit {
  const char* name;
  const char* example;
  const char* fsm;  // the example's file taken as fsm.txt
  std::vector<std::string> arguments;
  std::vector<Shown> table;
  std::vector<ShownNumber> numbers;
  std::vector<const char*> at_bound;  // the parameters the README says end on a bound
  std::vector<std::string> warnings;  // the kinds of the warnings the README quotes, in order
};
void PrintTo(const ReadmeFit& c, std::ostream* out) { *out << c.name; }

class LimbDarkeningReadme : public ::testing::TestWithParam<ReadmeFit> {};

TEST_P(LimbDarkeningReadme, FitGivesTheNumbersOfItsTable) {
  const ReadmeFit& c = GetParam();
  RunFolder folder;
  folder.copy_example(c.example);
  folder.write("fsm.txt", folder.read(c.fsm).value_or(""));
  const RunResult result = fit(folder, c.arguments);
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const std::string json = folder.read("fit-report.json").value_or("");
  EXPECT_EQ(reported_number(json, "converged"), 1.0) << json;
  const auto reported = reported_parameters(json);
  for (const Shown& s : c.table) {
    const ReportedParameter& p = reported.at(s.parameter);
    EXPECT_NEAR(p.fitted, s.value, s.last_digit) << s.parameter;
    EXPECT_NEAR(p.sigma, s.sigma, s.last_digit) << s.parameter << " sigma";
  }
  for (const ShownNumber& n : c.numbers) EXPECT_NEAR(reported_number(json, n.field), n.value, n.last_digit) << n.field;
  for (const char* name : c.at_bound) {
    const std::string entry = "{\"name\": \"" + std::string(name) + "\"";
    const std::size_t at = json.find(entry);
    ASSERT_NE(at, std::string::npos) << name;
    const std::string line = json.substr(at, json.find('\n', at) - at);
    EXPECT_NE(line.find("\"at_bound\": true"), std::string::npos) << line;
  }
  std::vector<std::string> kinds;
  for (const ReportedWarning& w : reported_warnings(json)) kinds.push_back(w.kind);
  EXPECT_EQ(kinds, c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFitOfTheTables, LimbDarkeningReadme,
    ::testing::Values(
        ReadmeFit{"SyntheticUniformDisc", "limb_darkening_synthetic", "fsm-uniform-disc.txt", SYNTHETIC_FIT,
                  {{"1.WIDTH", 144.07, 0.37, 0.01}}, {{"rms", 0.0065, 0.0001}}, {}, {}},
        ReadmeFit{"SyntheticLimbDarkeningFixed", "limb_darkening_synthetic", "fsm.txt", SYNTHETIC_FIT,
                  {{"1.WIDTH", 149.92, 0.38, 0.01}}, {{"rms", 0.0051, 0.0001}}, {}, {}},
        ReadmeFit{"SyntheticLimbDarkeningFree", "limb_darkening_synthetic", "fsm.txt",
                  plus(SYNTHETIC_FIT, {"--free", "1.EPSILON"}),
                  {{"1.WIDTH", 150.12, 0.64, 0.01}, {"1.EPSILON", 0.613, 0.035, 0.001}},
                  {{"rms", 0.0051, 0.0001}}, {}, {}},
        ReadmeFit{"HD116608UniformDisc", "limb_darkening_hd116608", "fsm-uniform-disc.txt", HD116608_FIT,
                  {{"1.WIDTH", 164.1, 14.3, 0.1}, {"1.WIDTH2", 1.07, 0.20, 0.01}, {"1.SHIFT", 1.50, 0.05, 0.01}},
                  {{"chi2", 1.1032e-4, 1e-8}, {"rms", 0.0025, 0.0001}}, {}, {}},
        ReadmeFit{"HD116608LimbDarkeningFixed", "limb_darkening_hd116608", "fsm.txt", HD116608_FIT,
                  {{"1.WIDTH", 178.0, 15.5, 0.1}, {"1.WIDTH2", 1.03, 0.22, 0.01}, {"1.SHIFT", 1.50, 0.05, 0.01}},
                  {{"chi2", 1.1001e-4, 1e-8}, {"rms", 0.0025, 0.0001}}, {}, {}},
        ReadmeFit{"HD116608LimbDarkeningFree", "limb_darkening_hd116608", "fsm.txt",
                  plus(HD116608_FIT, {"--free", "1.EPSILON", "--tie", "2.EPSILON=1.EPSILON"}),
                  {{"1.WIDTH", 193, 796, 1}, {"1.WIDTH2", 0.98, 1.59, 0.01}, {"1.EPSILON", 1.0, 17.5, 0.1},
                   {"1.SHIFT", 1.50, 0.05, 0.01}},
                  {{"chi2", 1.0977e-4, 1e-8}, {"rms", 0.0025, 0.0001}}, {"1.EPSILON"}, {"near_degenerate"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Column 4 of RDF1.txt: model minus observation, model flux units.
std::vector<double> residuals(const RunFolder& folder) {
  std::vector<double> r;
  for (const std::vector<double>& sample : columns_of(folder.read("RDF1.txt").value_or(""))) r.push_back(sample[3]);
  return r;
}

const std::vector<std::string> GENERATOR_OPTIONS = {"--fsm",  "fsm-truth.txt", "--first", "4475",  "--step", "0.03",
                                                    "--count", "417",          "--noise", "0.005", "--seed", "4481"};
constexpr double SYNTHETIC_NOISE = 0.005;  // model flux units: qdqd.txt makes them the observed ones

TEST(LimbDarkeningExamples, TheGeneratorRemakesTheSyntheticObservation) {
  const std::string python = "/usr/bin/python3";
  if (::access(python.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << python;
  RunFolder folder;
  folder.copy_example("limb_darkening_synthetic");
  const std::string committed = folder.read("FDftn.txt").value_or("");
  folder.write("FDftn.txt", "");
  const std::filesystem::path generator = std::filesystem::path(KEST_EXAMPLES).parent_path() / "scripts" /
                                          "make_synthetic_observation.py";
  std::vector<std::string> arguments = plus({generator.string(), "--main10", MAIN10_PATH}, GENERATOR_OPTIONS);
  arguments.push_back(folder.path().string());
  const RunResult r = folder.run(arguments, python);
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(folder.read("FDftn.txt").value_or(""), committed);
}

// The observation is its true model plus Gaussian noise of the stated sigma: over n samples the
// RMS of the residual has a standard deviation of sigma/sqrt(2n), its mean one of sigma/sqrt(n);
// four of these are allowed.
TEST(LimbDarkeningExamples, TheSyntheticObservationDiffersFromItsTrueModelByTheStatedNoise) {
  RunFolder folder;
  folder.copy_example("limb_darkening_synthetic");
  folder.write("fsm.txt", folder.read("fsm-truth.txt").value_or(""));
  ASSERT_EQ(folder.run().exit_status, 0);
  const std::vector<double> r = residuals(folder);
  ASSERT_EQ(r.size(), 417u);
  const double n = double(r.size());
  double sum = 0, squares = 0;
  for (const double v : r) {
    sum += v;
    squares += v * v;
  }
  EXPECT_NEAR(std::sqrt(squares / n), SYNTHETIC_NOISE, 4 * SYNTHETIC_NOISE / std::sqrt(2 * n));
  EXPECT_NEAR(sum / n, 0.0, 4 * SYNTHETIC_NOISE / std::sqrt(n));
}

TEST(LimbDarkeningExamples, EveryComponentFileRunsToTheEnd) {
  for (const char* example : {"limb_darkening_synthetic", "limb_darkening_hd116608"}) {
    for (const char* fsm : {"fsm.txt", "fsm-uniform-disc.txt"}) {
      RunFolder folder;
      folder.copy_example(example);
      folder.write("fsm.txt", folder.read(fsm).value_or(""));
      const RunResult r = folder.run();
      EXPECT_EQ(r.exit_status, 0) << example << " " << fsm;
      EXPECT_EQ(r.errors, "") << example << " " << fsm;
      EXPECT_FALSE(folder.exists("ERROR.TXT")) << example << " " << fsm;
      EXPECT_NE(r.console.find("LINE           1\r\n"), std::string::npos) << r.console;
    }
  }
}

// The first lines of a text, up to the first component record.
std::string header_of(const std::string& fsm, int lines) {
  std::istringstream in(fsm);
  std::string line, header;
  for (int k = 0; k < lines && std::getline(in, line); ++k) header += line + "\n";
  return header;
}

TEST(LimbDarkeningExamples, TheRealSpectrumIsWhatTheImportMakesOfTheShippedTextSpectrum) {
  RunFolder folder;
  const RunResult r = folder.run({std::string(KEST_TEST_DATA) + "/spectra/fast_hd116608_A1V_norm_3700-7300A.txt",
                                  "--window", "4475.5:4488", "--init"},
                                 MAIN10_IMPORT_PATH);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  RunFolder example;
  example.copy_example("limb_darkening_hd116608");
  for (const char* name : {"FDftn.txt", "qdqd.txt", "VoigtFtn.txt"}) {
    EXPECT_EQ(folder.read(name), example.read(name)) << name;
  }
  // fsm.txt: the import's header of 7 lines, then the components written in by hand.
  EXPECT_EQ(header_of(example.read("fsm.txt").value_or(""), 7), header_of(folder.read("fsm.txt").value_or(""), 7));
}

}  // namespace
}  // namespace kest::testing

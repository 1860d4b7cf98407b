// Every shipped example runs to its end with the real main10 in a fresh folder: its console
// bytes, exit status and result files (count record, record count and a 64-bit FNV-1a hash of
// each file's bytes), and the residual RMS that its README states. The synthetic examples differ
// from their model by the noise that their README states, and their generator remakes them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/record_text.hpp"
#include "support/whole_run.hpp"

namespace kest::testing {
namespace {

constexpr std::array<const char*, 6> RESULT_FILES = {"continum.txt", "ViderOut.txt", "RDF0.txt",
                                                     "RDF.txt",      "RDF1.txt",     "RDF2.txt"};

// FNV-1a, 64 bits: offset basis and prime of the published algorithm.
std::uint64_t fnv1a64(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037u;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211u;
  }
  return hash;
}

struct ExampleCase {
  const char* name;
  const char* folder;
  const char* console;
  int samples;
  std::array<std::uint64_t, RESULT_FILES.size()> hashes;  // in the order of RESULT_FILES
  double residual_rms_below;  // the value that its README (or the user guide) states
};
void PrintTo(const ExampleCase& c, std::ostream* out) { *out << c.folder; }

// Column 4 of RDF1.txt (model minus observation, model flux units), one value per sample record.
std::vector<double> model_minus_observation(const std::string& rdf1) {
  std::istringstream in(rdf1);
  std::string line;
  std::getline(in, line);  // the count record
  std::vector<double> residuals;
  while (std::getline(in, line)) {
    std::istringstream record(line);
    double wave = 0, model = 0, observed = 0, residual = 0;
    if (record >> wave >> model >> observed >> residual) residuals.push_back(residual);
  }
  return residuals;
}

double root_mean_square(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v * v;
  return std::sqrt(sum / double(values.size()));
}

double mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return sum / double(values.size());
}

class Examples : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(Examples, RunToTheEndWithTheirConsoleAndResultFiles) {
  const ExampleCase& c = GetParam();
  RunFolder folder;
  folder.copy_example(c.folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.console, c.console);
  EXPECT_FALSE(folder.exists("ERROR.TXT"));
  const std::string count_record = integers({std::to_string(c.samples)});
  for (std::size_t k = 0; k < RESULT_FILES.size(); ++k) {
    const std::string text = folder.read(RESULT_FILES[k]).value_or("");
    EXPECT_EQ(text.rfind(count_record, 0), 0u) << RESULT_FILES[k];
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.samples + 1) << RESULT_FILES[k];
    EXPECT_EQ(fnv1a64(text), c.hashes[k]) << RESULT_FILES[k];
  }
  const std::vector<double> residuals =
      model_minus_observation(folder.read("RDF1.txt").value_or(""));
  ASSERT_EQ(residuals.size(), std::size_t(c.samples));
  EXPECT_LT(root_mean_square(residuals), c.residual_rms_below);
}

// The consoles and the hashes below are bytes that main10 itself produced when each example was
// added: they pin its output against any change, and prove nothing about its correctness on their
// own. What was checked independently: the profiles against the Voigt function's published
// tables (Young 1965, Matpack) and libcerf, and the rotation-Gauss profile against its closed-form
// limits (tests/unit/profiles_*); the half widths against independently solved values; the
// continuum, the scales and the record layout against their formulas (tests/unit); each
// example's residual RMS and noise against what its README states (below); and the synthetic
// examples against the generator that made them.
INSTANTIATE_TEST_SUITE_P(
    ShippedExamples, Examples,
    ::testing::Values(ExampleCase{"HalphaOfAnAStar",
                                  "halpha",
                                  "          0\r\n"
                                  "LINE           1\r\n"
                                  "      11.321790         1.159039\r\n"
                                  "      11.381880     6.008339E-02\r\n"
                                  "      11.382030     1.535416E-04\r\n"
                                  "      11.382030     0.000000E+00\r\n"
                                  "LINE           2\r\n"
                                  "Stop - Program terminated.\r\n"
                                  "\r\n",
                                  157,
                                  {0x60cd339a7e9905f3u, 0xa41bdafce2156820u, 0x6c5683d35df89c66u,
                                   0x6c5683d35df89c66u, 0xd6044c203c26b1b9u, 0x550fd270a54b591eu},
                                  0.0134},
                      ExampleCase{"SunAroundMgB",
                                  "sun_mgb",
                                  "          0\r\n"
                                  "LINE           1\r\n"
                                  "LINE           2\r\n"
                                  "LINE           3\r\n"
                                  "LINE           4\r\n"
                                  "   4.008090E-01     6.641260E-02\r\n"
                                  "   4.083738E-01     7.564813E-03\r\n"
                                  "   4.084891E-01     1.153052E-04\r\n"
                                  "   4.084891E-01     2.980232E-08\r\n"
                                  "LINE           5\r\n"
                                  "LINE           6\r\n"
                                  "LINE           7\r\n"
                                  "LINE           8\r\n"
                                  "LINE           9\r\n"
                                  "LINE          10\r\n"
                                  "   4.668629E-01     8.469033E-02\r\n"
                                  "   4.772013E-01     1.033834E-02\r\n"
                                  "   4.773926E-01     1.913905E-04\r\n"
                                  "   4.773927E-01     5.960464E-08\r\n"
                                  "LINE          11\r\n"
                                  "LINE          12\r\n"
                                  "LINE          13\r\n"
                                  "LINE          14\r\n"
                                  "LINE          15\r\n"
                                  "LINE          16\r\n"
                                  "   5.827382E-01     1.081184E-01\r\n"
                                  "   5.960360E-01     1.329774E-02\r\n"
                                  "   5.962859E-01     2.499819E-04\r\n"
                                  "   5.962860E-01     5.960464E-08\r\n"
                                  "LINE          17\r\n"
                                  "LINE          18\r\n"
                                  "Stop - Program terminated.\r\n"
                                  "\r\n",
                                  1002,
                                  {0x5285dedcb1cfcd36u, 0xb4aeaeff2ba49acdu, 0x70f2277e165eefaeu,
                                   0xd417a9413963ae2bu, 0x7e2b8cebb201f1e7u, 0xe89c3254d63e758au},
                                  0.039},
                      ExampleCase{"DeblendedHalphaAndNii",
                                  "nii_halpha_deblend",
                                  "          0\r\n"
                                  "LINE           1\r\n"
                                  "LINE           2\r\n"
                                  "LINE           3\r\n"
                                  "Stop - Program terminated.\r\n"
                                  "\r\n",
                                  361,
                                  {0x6e182f6e8fe9909fu, 0x2454b232a8f437fbu, 0x8af0ab5b84aad83fu,
                                   0x2b6ebc112b423551u, 0x5fc28c1f2f15c899u, 0x0a2e3fb34b6a2addu},
                                  0.136},
                      ExampleCase{"SdssHotStarHalphaWithUncertainties",
                                  "sdss_hot_star_halpha",
                                  "          0\r\n"
                                  "LINE           1\r\n"
                                  "       6.251766         1.488437\r\n"
                                  "       6.434856     1.830902E-01\r\n"
                                  "       6.438014     3.157616E-03\r\n"
                                  "       6.438015     9.536743E-07\r\n"
                                  "Stop - Program terminated.\r\n"
                                  "\r\n",
                                  99,
                                  {0x6e06ce8845efd95du, 0x89e1ca9c1c7ec1a3u, 0xd0e6c7551b1a088au,
                                   0x3ab998ad44e95421u, 0xbb983e320c8e12c7u, 0x1fac532e2b922591u},
                                  0.0121},
                      ExampleCase{"WhiteDwarfHalpha",
                                  "grw70_halpha",
                                  "          0\r\n"
                                  "LINE           1\r\n"
                                  "LINE           2\r\n"
                                  "       8.606913     9.770870E-02\r\n"
                                  "       8.607285     3.719330E-04\r\n"
                                  "       8.607285     0.000000E+00\r\n"
                                  "Stop - Program terminated.\r\n"
                                  "\r\n",
                                  110,
                                  {0x4d4d68c09dd91f97u, 0x3df07bc2afadbdebu, 0x6fd0692d63c70259u,
                                   0x6c15fc2006e40212u, 0x82c9db79aab083e7u, 0xf4562d29024a02b9u},
                                  0.0028},
                      ExampleCase{"SyntheticBeStar",
                                  "be_star_synthetic",
                                  "          0\r\n"
                                  "LINE           1\r\n"
                                  "LINE           2\r\n"
                                  "LINE           3\r\n"
                                  "LINE           4\r\n"
                                  "Stop - Program terminated.\r\n"
                                  "\r\n",
                                  901,
                                  {0x9993c204b70dbe32u, 0x8cc49af1ffbf6b9au, 0x9e42494f63afccaau,
                                   0x9e42494f63afccaau, 0x4ecfe8a7bdfa25cdu, 0xc9db93e51d66ad46u},
                                  0.0099},
                      ExampleCase{"EveryKindDiscMode1",
                                  "every_kind_disc1",
                                  "          0\r\n"
                                  "LINE           1\r\n"
                                  "LINE           2\r\n"
                                  "       2.809747     2.036681E-01\r\n"
                                  "       2.820042     1.029515E-02\r\n"
                                  "       2.820068     2.670288E-05\r\n"
                                  "       2.820068     0.000000E+00\r\n"
                                  "LINE           3\r\n"
                                  "       3.115608     1.021934E-01\r\n"
                                  "       3.117488     1.880407E-03\r\n"
                                  "       3.117489     7.152557E-07\r\n"
                                  "LINE           4\r\n"
                                  "LINE           5\r\n"
                                  "LINE           6\r\n"
                                  "LINE           7\r\n"
                                  "LINE           8\r\n"
                                  "Stop - Program terminated.\r\n"
                                  "\r\n",
                                  1001,
                                  {0xca081cb2443b179fu, 0x943ebd0b11b0ddeeu, 0x54414861aceb9f0bu,
                                   0xaf1b307396467705u, 0x84ff21b5adc49758u, 0x739c4aa61a53cdb3u},
                                  0.0050},
                      ExampleCase{"EveryKindDiscMode2",
                                  "every_kind_disc2",
                                  "          0\r\n"
                                  "LINE           1\r\n"
                                  "LINE           2\r\n"
                                  "       2.809747     2.036681E-01\r\n"
                                  "       2.820042     1.029515E-02\r\n"
                                  "       2.820068     2.670288E-05\r\n"
                                  "       2.820068     0.000000E+00\r\n"
                                  "LINE           3\r\n"
                                  "       3.115608     1.021934E-01\r\n"
                                  "       3.117488     1.880407E-03\r\n"
                                  "       3.117489     7.152557E-07\r\n"
                                  "LINE           4\r\n"
                                  "LINE           5\r\n"
                                  "LINE           6\r\n"
                                  "LINE           7\r\n"
                                  "LINE           8\r\n"
                                  "Stop - Program terminated.\r\n"
                                  "\r\n",
                                  1001,
                                  {0xca081cb2443b179fu, 0xc461f8e0fd9f1e3du, 0x1aec88b5aae58393u,
                                   0x9139b7e737e2ebbau, 0xbeee0bdcf085c498u, 0xbec8c712a1051d07u},
                                  0.0050}),
    [](const auto& info) { return std::string(info.param.name); });

// The commands in the synthetic examples' READMEs remake their committed observations byte for
// byte: the generator runs main10 on the example's own files and adds its seeded noise.
struct GeneratorCase {
  const char* name;
  const char* folder;
  std::vector<std::string> grid_and_noise;  // the options of the README's command
  double noise_sigma;                       // the noise in model flux units
};
void PrintTo(const GeneratorCase& c, std::ostream* out) { *out << c.folder; }

class SyntheticObservations : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(SyntheticObservations, TheGeneratorRemakesTheCommittedObservation) {
  const GeneratorCase& c = GetParam();
  const std::string python = "/usr/bin/python3";
  if (::access(python.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << python;
  RunFolder folder;
  folder.copy_example(c.folder);
  const std::string committed = folder.read("FDftn.txt").value_or("");
  folder.write("FDftn.txt", "");
  const std::filesystem::path generator = std::filesystem::path(KEST_EXAMPLES).parent_path() /
                                          "scripts" / "make_synthetic_observation.py";
  std::vector<std::string> arguments = {generator.string(), "--main10", MAIN10_PATH};
  arguments.insert(arguments.end(), c.grid_and_noise.begin(), c.grid_and_noise.end());
  arguments.push_back(folder.path().string());
  const RunResult r = folder.run(arguments, python);
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(folder.read("FDftn.txt").value_or(""), committed);
}

// A synthetic observation is its model plus Gaussian noise of the stated sigma, and its own
// components are its model. The sample RMS of n such deviates has a standard deviation of
// sigma/sqrt(2n), their mean one of sigma/sqrt(n); four of these are allowed.
TEST_P(SyntheticObservations, DifferFromTheirModelByTheStatedNoise) {
  const GeneratorCase& c = GetParam();
  RunFolder folder;
  folder.copy_example(c.folder);
  ASSERT_EQ(folder.run().exit_status, 0);
  const std::vector<double> residuals =
      model_minus_observation(folder.read("RDF1.txt").value_or(""));
  ASSERT_GT(residuals.size(), 100u);
  const double n = double(residuals.size());
  EXPECT_NEAR(root_mean_square(residuals), c.noise_sigma, 4 * c.noise_sigma / std::sqrt(2 * n));
  EXPECT_NEAR(mean(residuals), 0.0, 4 * c.noise_sigma / std::sqrt(n));
}

// The consoles and the hashes below are bytes that main10 itself produced when each example was
// added: they pin its output against any change, and prove nothing about its correctness on their
// own. What was checked independently: the profiles against the Voigt function's published
// tables (Young 1965, Matpack) and libcerf, and the rotation-Gauss profile against its closed-form
// limits (tests/unit/profiles_*); the half widths against independently solved values; the
// continuum, the scales and the record layout against their formulas (tests/unit); each
// example's residual RMS and noise against what its README states (below); and the synthetic
// examples against the generator that made them.
INSTANTIATE_TEST_SUITE_P(
    FromTheirReadmes, SyntheticObservations,
    ::testing::Values(GeneratorCase{"SyntheticBeStar",
                                    "be_star_synthetic",
                                    {"--first", "6520", "--step", "0.2", "--count", "901",
                                     "--noise", "0.01", "--seed", "6563"},
                                    0.01},
                      GeneratorCase{"EveryKindDiscMode1",
                                    "every_kind_disc1",
                                    {"--first", "6540", "--step", "0.16", "--count", "1001",
                                     "--noise", "25", "--seed", "6678"},
                                    25.0 / 4900.0 /* 25 counts; 4900 counts per model unit */},
                      GeneratorCase{"EveryKindDiscMode2",
                                    "every_kind_disc2",
                                    {"--first", "6540", "--step", "0.16", "--count", "1001",
                                     "--noise", "25", "--seed", "6678"},
                                    25.0 / 4900.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kest::testing

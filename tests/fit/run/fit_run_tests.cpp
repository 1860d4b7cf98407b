// main10-fit run whole in fresh folders: recovery of known parameters without and with noise,
// the round trip through main10, ties, the figure, and every bad input.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "fit/parameter_set.hpp"
#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

namespace fs = std::filesystem;

// The REAL spacing of line centres between 4096 and 8192 Angstrom: 2^-11.
constexpr double CENTRE_SPACING = 1.0 / 2048.0;

// Any name containing SHIFT, such as "2.SHIFT", counts as a shift; the tests give shifts an
// absolute tolerance of one centre spacing rather than a relative one.
bool is_shift(const std::string& name) { return name.find("SHIFT") != std::string::npos; }

// Seed 1 with noise 0 and no uncertainty column gives an exact observation. Every parameter of
// free_all() must come back: shifts to within the REAL centre spacing, the rest to within 1e-4 of
// their true magnitude.
TEST(FitRun, NoiselessObservationGivesBackTheTrueParametersAndMain10ReproducesTheFit) {
  RunFolder folder;
  synthetic::write_observation(folder, 0.0, 1, false);
  const RunResult result = fit(folder, synthetic::free_all());
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const std::string json = folder.read("fit-report.json").value_or("");
  EXPECT_EQ(reported_number(json, "converged"), 1.0) << json;
  const std::map<std::string, ReportedParameter> reported = reported_parameters(json);
  // One reported entry per TRUTH entry, so every free parameter is checked below and none is
  // missing.
  ASSERT_EQ(reported.size(), synthetic::TRUTH.size());
  for (const auto& [name, truth] : synthetic::TRUTH) {
    const double fitted = reported.at(name).fitted;
    if (is_shift(name)) {
      EXPECT_LE(std::fabs(fitted - truth), CENTRE_SPACING) << name << " = " << fitted;
    } else {
      EXPECT_LE(std::fabs(fitted - truth), 1e-4 * std::fabs(truth)) << name << " = " << fitted;
    }
  }
  // The round trip: fsm-fit.txt read back holds every fitted value as a REAL, and main10 on it
  // gives the chi^2 the report states.
  const RunInputs fitted = fitted_inputs(folder);
  // Each reported name is parsed as if it were a --free argument, so value_in_inputs can find the
  // same field in the fsm-fit.txt that was read back.
  for (const auto& [name, parameter] : reported) {
    const fit::ParameterName parsed = fit::parse_parameter_name(name, "--free", name);
    // Both sides are cast to float because the file holds REAL values: the double fitted value
    // must round to exactly what was written.
    EXPECT_EQ(static_cast<float>(fit::value_in_inputs(fitted, parsed)), static_cast<float>(parameter.fitted)) << name;
  }
  const double chi2 = reported_number(json, "chi2");
  // A sigma of 1.0 recomputes the unweighted chi^2, matching the report's unweighted run.
  EXPECT_NEAR(main10_chi2_of_fitted(folder, 1.0), chi2, 1e-5 * chi2);
}

// The parameter says whether FDftn.txt carries a third, uncertainty column for every sample.
class NoisyFit : public ::testing::TestWithParam<bool> {};

// Noise of sigma 0.2 on the observed scale, 0.002 on the model flux scale.
TEST_P(NoisyFit, ParametersLieWithinThreeSigmaAndChi2WithinItsBand) {
  const bool with_sigma = GetParam();
  constexpr double NOISE = 0.2;
  // The model flux is FPERQ times the observed scale, so noise of 0.2 observed is 0.002 in model
  // units.
  const double model_noise = NOISE * synthetic::FPERQ;
  RunFolder folder;
  // A fixed seed makes the noise draw, and so each expectation below, reproducible.
  synthetic::write_observation(folder, NOISE, 20240611, with_sigma);
  const RunResult result = fit(folder, synthetic::free_all());
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const std::string json = folder.read("fit-report.json").value_or("");
  EXPECT_EQ(reported_number(json, "weighted"), with_sigma ? 1.0 : 0.0);
  for (const auto& [name, parameter] : reported_parameters(json)) {
    // The sigma must be positive first; with a sigma of 0, the three-sigma bound below would
    // demand an exact match.
    ASSERT_GT(parameter.sigma, 0) << name;
    EXPECT_LE(std::fabs(parameter.fitted - synthetic::TRUTH.at(name)), 3 * parameter.sigma)
        << name << " = " << parameter.fitted << " +- " << parameter.sigma;
  }
  const double dof = reported_number(json, "degrees_of_freedom");
  // The degrees of freedom are the samples minus one per free parameter, and free_all() frees
  // every TRUTH entry.
  EXPECT_EQ(dof, synthetic::SAMPLES - static_cast<double>(synthetic::TRUTH.size()));
  // Unweighted, the reduced chi^2 is the residual variance; over the noise variance it follows
  // the same law as the weighted one.
  const double reduced = reported_number(json, "reduced_chi2") / (with_sigma ? 1.0 : model_noise * model_noise);
  const auto [low, high] = reduced_chi2_band_99(dof);
  EXPECT_GT(reduced, low);
  EXPECT_LT(reduced, high);
  const double chi2 = reported_number(json, "chi2");
  // The recomputation must use the same weighting as the fit: model_noise for the weighted run,
  // 1.0 for the unweighted one.
  EXPECT_NEAR(main10_chi2_of_fitted(folder, with_sigma ? model_noise : 1.0), chi2, 1e-5 * chi2);
}

// The name generator turns true and false into readable test names.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutUncertainties, NoisyFit, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WeightedBySigma" : "Unweighted"; });

TEST(FitRun, TiedShiftsMoveTogether) {
  // Each record's seventh number, the SHIFT field, is a %s slot, so truth and start differ only in
  // the shifts.
  const std::string lines =
      "A G x 1.0 0.0 0.5 0.0 0.0 %s x 6555.0 0.0 0.0\r\n"
      "A G x 0.7 0.0 0.4 0.0 0.0 %s x 6575.0 0.0 0.0\r\n";
  char truth[200], start[200];
  std::snprintf(truth, sizeof truth, lines.c_str(), "0.25", "0.25");
  // The start puts record 2 at 0.31 and record 1 at 0.2, so equal fitted shifts can come only from
  // the tie. The 200-byte buffers hold both formatted records.
  std::snprintf(start, sizeof start, lines.c_str(), "0.2", "0.31");
  RunFolder folder;
  synthetic::write_observation(folder, synthetic::fsm_with("1.0", "0.0", truth),
                               synthetic::fsm_with("1.0", "0.0", start), 0.0, 1, false);
  const RunResult result = fit(folder, {"--free", "1.TAU", "--free", "2.TAU", "--free", "1.SHIFT", "--tie", "2.SHIFT=1.SHIFT"});
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const std::map<std::string, ReportedParameter> reported =
      reported_parameters(folder.read("fit-report.json").value_or(""));
  ASSERT_EQ(reported.count("2.SHIFT"), 1u);
  // The fitted text is compared rather than the number, so the tied value must be written with the
  // same digits. Its sigma is its source's sigma.
  EXPECT_EQ(reported.at("2.SHIFT").fitted_text, reported.at("1.SHIFT").fitted_text);
  EXPECT_EQ(reported.at("2.SHIFT").sigma, reported.at("1.SHIFT").sigma);
  EXPECT_LE(std::fabs(reported.at("1.SHIFT").fitted - 0.25), CENTRE_SPACING);
  const RunInputs fitted = fitted_inputs(folder);
  // The equality must also hold in the fsm-fit.txt that was read back, not only in the report.
  EXPECT_EQ(fitted.texts[0].values().SHIFT, fitted.texts[1].values().SHIFT);
}

TEST(FitRun, AnArgumentWithControlBytesGivesOnePrintableLine) {
  RunFolder folder;
  folder.copy_example("halpha");
  // The argument embeds an escape sequence ended by BEL. The error line must not pass these bytes
  // to the terminal.
  const RunResult result = fit(folder, {"--free", "1.TAU\x1b]0;owned\x07"});
  EXPECT_EQ(result.exit_status, 2);
  ASSERT_FALSE(result.errors.empty());
  // The first newline being the last byte means the error is exactly one line.
  EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << "one line";
  for (const char c : result.errors.substr(0, result.errors.size() - 1)) {
    EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << result.errors;
  }
  // The control bytes reappear as literal \x escapes, so the bad argument stays readable.
  EXPECT_NE(result.errors.find("\\x1b]0;owned\\x07"), std::string::npos) << result.errors;
}

TEST(FitRun, ShippedExampleFitsBetterThanItsStart) {
  RunFolder folder;
  folder.copy_example("halpha");
  // Running main10 first writes RDF1.txt for the starting model.
  ASSERT_EQ(folder.run().exit_status, 0);
  double start_chi2 = 0;
  for (const std::vector<double>& sample : columns_of(folder.read("RDF1.txt").value_or(""))) {
    // The fourth column of each RDF1.txt row, squared and summed, gives the starting chi^2 that
    // the fit must at least halve.
    start_chi2 += sample[3] * sample[3];
  }
  const RunResult result =
      fit(folder, {"--free", "1.TAU", "--free", "1.WIDTH", "--free", "1.WIDTH2", "--free", "1.SHIFT", "--free",
                   "2.TAU", "--free", "2.WIDTH", "--tie", "2.SHIFT=1.SHIFT", "--free", "C0"});
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const std::string json = folder.read("fit-report.json").value_or("");
  EXPECT_EQ(reported_number(json, "converged"), 1.0);
  const double chi2 = reported_number(json, "chi2");
  EXPECT_LT(chi2, 0.5 * start_chi2);
  EXPECT_NEAR(main10_chi2_of_fitted(folder, 1.0), chi2, 1e-5 * chi2);
  // One progress line per iteration on standard error, then the summary.
  const auto iterations = static_cast<std::size_t>(reported_number(json, "iterations"));
  std::size_t lines = 0;
  for (std::size_t at = result.errors.find("main10-fit: iteration "); at != std::string::npos;
       at = result.errors.find("main10-fit: iteration ", at + 1)) {
    ++lines;
  }
  // The count of progress-prefix lines must be the reported iteration count plus one.
  EXPECT_EQ(lines, iterations + 1);
  EXPECT_NE(result.errors.find("main10-fit: converged after"), std::string::npos);
  // Nothing may reach standard output; all progress goes to standard error.
  EXPECT_EQ(result.console, "");
  // The text report holds the same fitted values and chi^2 as the JSON one.
  const std::string text = folder.read("fit-report.txt").value_or("");
  for (const auto& [name, parameter] : reported_parameters(json)) {
    // A parameter's row starts after a newline and two spaces. The check stays inside that row, up
    // to its next newline, so a value from another row cannot match.
    const std::size_t row = text.find("\n  " + name + " ");
    ASSERT_NE(row, std::string::npos) << name;
    // Spaces on both sides make only a whole-token match of the fitted text count.
    EXPECT_NE(text.substr(row, text.find('\n', row + 1) - row).find(" " + parameter.fitted_text + " "), std::string::npos)
        << name;
  }
  char chi2_line[64];
  // The text report prints chi^2 with %.9g after its padded label, the same digits the JSON value
  // parses back to.
  std::snprintf(chi2_line, sizeof chi2_line, "\nchi^2               %.9g\n", chi2);
  EXPECT_NE(text.find(chi2_line), std::string::npos) << text;
}

// Each case holds its name, its arguments, the exact error text after the "main10-fit: " prefix,
// and the fsm.txt records and FDftn.txt text it writes.
struct BadInput {
  const char* what;
  std::vector<std::string> arguments;
  std::string error;  // the whole of standard error
  // Record 1 is an absorption of shape V and record 2 is of kind I. Record 3 has an empty WIDTH
  // field ("x,,"), so its WIDTH carries over from an earlier record.
  std::string fsm_records = "A V x 0.8 0.5 0.6 0.0 0.0 0.3 x 6562.8 0.0 0.0\r\n"
                            "I G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n"
                            "E G x,,0.0 0.5 0.3 0.0 0.1 x 6552.0 0.0 0.0\r\n";
  // Three samples by default, which is fewer than four free parameters, as
  // FewerSamplesThanParameters needs.
  std::string spectrum = "3 0 0\r\n6560.0 100.0\r\n6562.0 90.0\r\n6564.0 100.0\r\n";
};

// gtest prints a failing case by its name rather than by its bytes.
void PrintTo(const BadInput& c, std::ostream* out) { *out << c.what; }

class FitBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(FitBadInput, OneLineExitTwoAndNothingWritten) {
  const BadInput& c = GetParam();
  RunFolder folder;
  Inputs in;
  in.voigt = "1\r\n0.01 5.0\r\n";
  in.fsm = synthetic::fsm_with("1.0", "0.0", c.fsm_records);
  in.spectrum = c.spectrum;
  in.write_to(folder);
  // An empty spectrum stands for a missing FDftn.txt: the file that write_to created is removed.
  if (c.spectrum.empty()) fs::remove(folder.path() / "FDftn.txt");
  // A snapshot of every file and its contents; equality after the run proves nothing was written,
  // changed or left behind.
  const std::map<std::string, std::string> before = folder.files();
  const RunResult result = folder.run(c.arguments, MAIN10_FIT_PATH);
  EXPECT_EQ(result.exit_status, 2);
  // The whole of standard error must be this single prefixed line.
  EXPECT_EQ(result.errors, "main10-fit: " + c.error + "\n");
  EXPECT_EQ(result.console, "");
  EXPECT_EQ(folder.files(), before);
}

// Only the first of the three samples gives an uncertainty.
const std::string THREE_WITH_ONE_SIGMA = "3 0 0\r\n6560.0 100.0 0.5\r\n6562.0 90.0\r\n6564.0 100.0\r\n";

// The 0.6 start of StartOutsideBounds is quoted as the float 0.6 printed to nine digits,
// 0.600000024. In WindowWithoutSamples, the first window holds the 6562 sample, so the error names
// only the second window. In CycleOfTies, the error names the first tie of the cycle.
INSTANTIATE_TEST_SUITE_P(
    EveryBadInput, FitBadInput,
    ::testing::Values(
        BadInput{"UnknownField", {"--free", "1.DEPTH"},
                 "--free 1.DEPTH: unknown field 'DEPTH' (TAU, WIDTH, WIDTH2, AMPL, AMPL0, SHIFT or EPSILON)"},
        BadInput{"RecordNotInList", {"--free", "4.TAU"},
                 "--free 4.TAU: there is no record 4 (fsm.txt holds 3 component records)"},
        BadInput{"RecordOfKindI", {"--free", "2.TAU"}, "--free 2.TAU: record 2 is of kind I: main10 skips it"},
        BadInput{"AmplitudeOfAbsorption", {"--free", "1.AMPL"},
                 "--free 1.AMPL: 1.AMPL has no effect on an absorption (kind A)"},
        BadInput{"SecondWidthOfGauss", {"--free", "3.WIDTH2"}, "--free 3.WIDTH2: 3.WIDTH2 has no effect on shape 'G'"},
        BadInput{"FieldCarriedOver", {"--free", "3.WIDTH"},
                 "--free 3.WIDTH: the text of record 3 does not hold WIDTH (it carries over from an earlier record)"},
        BadInput{"BoundsReversed", {"--free", "1.TAU=1:0"},
                 "--free 1.TAU=1:0: the lower bound must lie below the upper bound"},
        BadInput{"StartOutsideBounds", {"--free", "1.TAU=0.7:1"},
                 "--free 1.TAU=0.7:1: the start value 0.600000024 lies outside the bounds"},
        BadInput{"TieToItself", {"--free", "1.TAU", "--tie", "1.SHIFT=1.SHIFT"},
                 "--tie 1.SHIFT=1.SHIFT: a parameter cannot be tied to itself"},
        BadInput{"CycleOfTies", {"--free", "1.TAU", "--tie", "1.SHIFT=3.SHIFT", "--tie", "3.SHIFT=1.SHIFT"},
                 "--tie 1.SHIFT=3.SHIFT: the ties make a cycle"},
        BadInput{"NoFreeParameter", {}, "no free parameter: name at least one with --free"},
        BadInput{"FewerSamplesThanParameters", {"--free", "1.TAU", "--free", "1.WIDTH", "--free", "1.SHIFT", "--free", "C0"},
                 "only 3 samples for 4 free parameters"},
        BadInput{"WindowWithoutSamples", {"--free", "1.TAU", "--window", "6561:6563", "--window", "6570:6580"},
                 "--window 6570:6580: no sample lies in the window"},
        BadInput{"UncertaintyOnSomeRecords", {"--free", "1.TAU"},
                 "FDftn.txt: 1 of 3 sample records give an uncertainty (a third value): every record must give one, "
                 "or none",
                 BadInput{}.fsm_records, THREE_WITH_ONE_SIGMA},
        BadInput{"ZeroUncertainty", {"--free", "1.TAU"},
                 "FDftn.txt: sample 2: the uncertainty 0 is not a positive finite number", BadInput{}.fsm_records,
                 "3 0 0\r\n6560.0 100.0 0.5\r\n6562.0 90.0 0.0\r\n6564.0 100.0 0.5\r\n"},
        BadInput{"StartingModelFaults", {"--free", "1.TAU"},
                 "the starting model fails: record 2: negative rotation-Gauss integrand (main10 stops with "
                 "erf-erf<0)",
                 "A G x 0.8 0.0 0.6 0.0 0.0 0.3 x 6562.8 0.0 0.0\r\n"
                 "A M x 50.0 -0.3 0.4 0.0 0.0 0.0 x 6562.8 0.0 0.0\r\n"},
        BadInput{"MissingSpectrum", {"--free", "1.TAU"},
                 "FDftn.txt: no such file (run-time error F6416)", BadInput{}.fsm_records,
                 ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(FitRun, AResultNameTakenByAFolderIsAFailureWhileWorkingAndNothingIsWritten) {
  RunFolder folder;
  folder.copy_example("halpha");
  // A directory takes the name of a result file. This is a failure found while working, exit 1,
  // unlike the exit 2 of bad input, and the fit must not have written any other result.
  fs::create_directory(folder.path() / "fit-report.txt");
  const std::map<std::string, std::string> before = folder.files();
  const RunResult result = fit(folder, {"--free", "1.TAU"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.errors.find("main10-fit: fit-report.txt: cannot write: the name is taken"), std::string::npos)
      << result.errors;
  EXPECT_EQ(folder.files(), before);
}

TEST(FitRun, AHalfWidthSolverThatGivesUpIsReportedAndTheFitGoesOn) {
  // The emission of TAU 40 sets the half-depth level to 0.0173; at it the Voigt solver of the S
  // record (damping 5) oscillates and gives up after 15 steps.
  RunFolder folder;
  Inputs in;
  // A one-entry Voigt table for main10.
  in.voigt = "1\r\n0.0 10.0\r\n";
  in.fsm = synthetic::fsm_with("1.0", "0.0",
                               "E G x 1.0 0.0 40.0 0.0 0.0 0.0 x 6563.0 0.0 0.0\r\n"
                               "S V x 0.5 5.0 1.0 0.0 0.0 0.0 x 6563.0 0.0 0.0\r\n"
                               "A G x 1.0 0.0 0.4 0.0 0.0 0.0 x 6563.0 0.0 0.0\r\n");
  in.spectrum = "5 0 0\r\n6561.0 180.0\r\n6562.0 160.0\r\n6563.0 150.0\r\n6564.0 160.0\r\n6565.0 180.0\r\n";
  in.write_to(folder);
  // Only record 3's TAU is free, so the solver failure of record 2 is part of every model
  // evaluation but does not stop the fit.
  const RunResult result = fit(folder, {"--free", "3.TAU"});
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const std::string text = folder.read("fit-report.txt").value_or("");
  // The unconverged S record's half width shows as "not converged" with a dash in the text report.
  // The JSON gives half_width 0 with half_width_converged false and a null equivalent width.
  EXPECT_NE(text.find("\n  2       S     V         not converged                  -\n"), std::string::npos) << text;
  const std::string json = folder.read("fit-report.json").value_or("");
  EXPECT_NE(json.find("{\"record\": 2, \"kind\": \"S\", \"shape\": \"V\", \"changes_model\": false, \"half_width\": 0, "
                      "\"half_width_converged\": false, \"equivalent_width\": null, \"equivalent_width_sigma\": null, "
                      "\"label\": \"\", \"centre\": 6563, \"centre_sigma\": 0, \"velocity\": 0, \"velocity_sigma\": 0"),
            std::string::npos)
      << json;
}

TEST(FitRun, HelpShowsUsage) {
  RunFolder folder;
  const RunResult result = folder.run({"--help"}, MAIN10_FIT_PATH);
  EXPECT_EQ(result.exit_status, 0);
  // The usage starts standard output, nothing goes to standard error, and no file is created.
  EXPECT_EQ(result.console.rfind("Usage: main10-fit --free", 0), 0u);
  EXPECT_EQ(result.errors, "");
  EXPECT_TRUE(folder.files().empty());
}

// main10 runs in process on the fitted values in fit-figure, and the figure is drawn there: its
// result files are those of the real main10 on the same inputs.
TEST(FitRun, TheFigureIsDrawnFromMain10RunOnTheFittedValues) {
  RunFolder folder;
  folder.copy_example("halpha");
  const RunResult result = folder.run({"--free", "1.TAU", "--free", "2.TAU"}, MAIN10_FIT_PATH);
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  EXPECT_NE(result.errors.find("main10-fit: drew the figure of the fitted model in fit-figure\n"), std::string::npos);
  // fit-figure holds the fitted fsm.txt and the observed spectrum, so its main10 run uses the
  // fitted values on the same samples.
  EXPECT_EQ(folder.read("fit-figure/fsm.txt"), folder.read("fsm-fit.txt"));
  EXPECT_EQ(folder.read("fit-figure/FDftn.txt"), folder.read("FDftn.txt"));
  // The figure must begin with the PNG signature.
  EXPECT_EQ(folder.read("fit-figure/figure.png").value_or("").rfind("\x89PNG\r\n", 0), 0u);
  EXPECT_NE(folder.read("fit-figure/main10-console.txt").value_or("").find(STOP_LINE), std::string::npos);

  // A second folder runs the real main10 on fsm-fit.txt. Each result file of fit-figure must equal
  // it byte for byte, and optionals compare equal only when both files exist with the same
  // contents or both are missing.
  RunFolder alone;
  alone.copy_example("halpha");
  alone.write("fsm.txt", folder.read("fsm-fit.txt").value_or(""));
  ASSERT_EQ(alone.run().exit_status, 0);
  for (const char* name : {"continum.txt", "ViderOut.txt", "RDF0.txt", "RDF.txt", "RDF1.txt", "RDF2.txt"}) {
    EXPECT_EQ(folder.read(std::string("fit-figure/") + name), alone.read(name)) << name;
  }
}

}  // namespace
}  // namespace kest::testing

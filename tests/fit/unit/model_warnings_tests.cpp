// Warnings about the model and the records: the records main10 applies otherwise than they read
// (a table of record lists), and the departure of the V quadrature from the exact Voigt profile
// judged against the observation's uncertainties, on the observed scale whatever it is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "fit/model_warnings.hpp"
#include "fit_test_support.hpp"
#include "support/fsm_header.hpp"

namespace kest::testing {
namespace {

using fit::Warning;
using fit::WarningKind;

struct Expected {
  WarningKind kind;
  int record;
  std::string says;  // a part of the message
};

struct RecordCase {
  const char* name;
  std::string records;
  std::vector<Expected> warnings;
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class RecordWarnings : public ::testing::TestWithParam<RecordCase> {};

// VoigtFtn.txt: VLO 0.01, VHI 5.
TEST_P(RecordWarnings, NamesEachRecordAppliedOtherwiseThanItReads) {
  const RecordCase& c = GetParam();
  RunFolder folder;
  Inputs in;
  in.voigt = "1\r\n0.01 5.0\r\n";
  in.fsm = FsmHeader{}.text() + c.records;
  in.write_to(folder);
  const RunInputs inputs = read_fit_inputs(folder);
  const std::vector<Warning> warnings = fit::record_warnings(record_texts_of(inputs.texts), inputs.limits);
  ASSERT_EQ(warnings.size(), c.warnings.size());
  for (std::size_t k = 0; k < warnings.size(); ++k) {
    EXPECT_EQ(warnings[k].kind, c.warnings[k].kind) << warnings[k].message;
    EXPECT_EQ(warnings[k].record, c.warnings[k].record) << warnings[k].message;
    EXPECT_NE(warnings[k].message.find(c.warnings[k].says), std::string::npos) << warnings[k].message;
    EXPECT_EQ(warnings[k].message.find('\n'), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordWarnings,
    ::testing::Values(
        RecordCase{"AsTheyRead",
                   "A G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n"
                   "E V x 1.0 0.5 0.5 0.3 0.0 0.0 x 6560.0 0.0 0.0\r\n"
                   "S F x 1.0 20.0 0.5 0.0 0.0 0.0 x 6570.0 0.0 0.0\r\n"
                   "I G x -1.0 0.0 0.5 0.0 0.0 0.0 x 6580.0 0.0 0.0\r\n"
                   "A G x 1.0 -3.0 0.5 0.0 0.0 0.0 x 6590.0 0.0 0.0\r\n",
                   {}},
        RecordCase{"LowerCaseAbsorption", "a G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n",
                   {{WarningKind::kind_letter, 1,
                     "record 1: kind 'a' is not an absorption: main10 applies a record of any kind but A, E, S, I, W "
                     "(compared in upper case) as an emission that leaves the half-depth level PHALF as it was; "
                     "write 'A'"}}},
        RecordCase{"LowerCaseSkipAndEnd",
                   "i G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n"
                   "w G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6560.0 0.0 0.0\r\n",
                   {{WarningKind::kind_letter, 1, "kind 'i' is not skipped"},
                    {WarningKind::kind_letter, 2, "kind 'w' does not end the list"}}},
        RecordCase{"UnknownKindCarriedOver",
                   "X G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n"
                   ", G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6560.0 0.0 0.0\r\n",
                   {{WarningKind::kind_letter, 1, "record 1: kind 'X': main10 applies"},
                    {WarningKind::kind_letter, 2, "record 2: kind 'X': main10 applies"}}},
        RecordCase{"NegativeWidths",
                   "A G x -1.5 0.0 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n"
                   "A R x -40.0 0.0 0.5 0.0 0.0 0.0 x 6560.0 0.0 0.0\r\n"
                   "A F x 1.0 -0.25 0.5 0.0 0.0 0.0 x 6570.0 0.0 0.0\r\n",
                   {{WarningKind::negative_width, 1,
                     "record 1: WIDTH -1.5 is negative: main10 drops its sign and applies 1.5"},
                    {WarningKind::negative_width, 2, "record 2: WIDTH -40 is negative"},
                    {WarningKind::negative_width, 3, "record 3: WIDTH2 -0.25 is negative"}}},
        RecordCase{"DampingAboveAndBelowTheLimits",
                   "A V x 1.0 7.5 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n"
                   "A v x 1.0 0.005 0.5 0.0 0.0 0.0 x 6560.0 0.0 0.0\r\n"
                   "A V x 1.0 5.0 0.5 0.0 0.0 0.0 x 6570.0 0.0 0.0\r\n",
                   {{WarningKind::damping_outside_limits, 1,
                     "record 1: the damping ratio WIDTH2 = 7.5 lies above VHI = 5 of VoigtFtn.txt: main10 applies "
                     "the V record as a Lorentz (L) of sigma WIDTH, and WIDTH2 has no effect"},
                    {WarningKind::damping_outside_limits, 2,
                     "WIDTH2 = 0.005 lies below VLO = 0.01 of VoigtFtn.txt: main10 applies the V record as a Gauss "
                     "(G)"}}},
        // Record 2 takes the shape V of record 1 by a null value and a damping ratio beyond VHI.
        RecordCase{"DampingOfACarriedShape",
                   "A V x 1.0 0.5 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n"
                   "A,,x 1.0 9.0 0.5 0.0 0.0 0.0 x 6560.0 0.0 0.0\r\n",
                   {{WarningKind::damping_outside_limits, 2, "record 2: the damping ratio WIDTH2 = 9 lies above"}}},
        RecordCase{"NothingAfterTheEndOfTheList",
                   "W G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n"
                   "a G x -1.0 0.0 0.5 0.0 0.0 0.0 x 6560.0 0.0 0.0\r\n",
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<Warning> quadrature_warnings(const RunInputs& inputs) {
  std::vector<Warning> out;
  for (const Warning& w : fit::model_warnings(inputs)) {
    if (w.kind == WarningKind::voigt_quadrature) out.push_back(w);
  }
  return out;
}

// The number after `before` in the message.
double number_after(const std::string& message, const std::string& before) {
  const std::size_t at = message.find(before);
  EXPECT_NE(at, std::string::npos) << message;
  return at == std::string::npos ? 0.0 : std::stod(message.substr(at + before.size()));
}

struct QuadratureCase {
  const char* name;
  char shape;
  damped::Line line;
  double sigma;  // on the observed scale of 200 for model flux 2 and 100 for 1: 0.01 model flux per unit
  bool warns;
};

void PrintTo(const QuadratureCase& c, std::ostream* out) { *out << c.name; }

class QuadratureWarning : public ::testing::TestWithParam<QuadratureCase> {};

TEST_P(QuadratureWarning, WhereTheDepartureExceedsHalfASigma) {
  const QuadratureCase& c = GetParam();
  RunFolder folder;
  const std::vector<Warning> warnings = quadrature_warnings(damped::observe(folder, c.shape, c.line, 200, 100, c.sigma));
  ASSERT_EQ(warnings.size(), c.warns ? 1u : 0u);
  if (!c.warns) return;
  EXPECT_EQ(warnings[0].record, 1);
  EXPECT_NE(warnings[0].message.find("change the shape of record 1 from V to F"), std::string::npos);
  // The largest departure lies in the far wing, beyond |v| = 14 sqrt(a): 14 sqrt(2) sqrt(2)
  // sigma H(2, 0) = 7.2 Angstrom from the centre at 6563.
  const double where = number_after(warnings[0].message, " in model flux at ");
  EXPECT_GT(std::fabs(where - 6563.0), 7.2) << warnings[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    DampedLines, QuadratureWarning,
    ::testing::Values(QuadratureCase{"DampedVoigtAtHighSignalToNoise", 'V', damped::TRUTH, 0.2, true},
                      QuadratureCase{"DampedVoigtAtLowSignalToNoise", 'V', damped::TRUTH, 20.0, false},
                      QuadratureCase{"DampedVoigtWithoutUncertainties", 'V', damped::TRUTH, 0.0, true},
                      QuadratureCase{"ExactVoigt", 'F', damped::TRUTH, 0.2, false},
                      QuadratureCase{"WeakNarrowVoigt", 'V', {0.5, 0.3, 0.05, 0.2}, 0.2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The verdict is the same on any observed scale: the uncertainties are carried to the model
// flux scale by |FPERQ|. Ten times the observed scale (and the uncertainty) and the scale
// reversed give the same numbers; ten times the uncertainty alone divides them by ten.
TEST(QuadratureWarning, JudgesOnTheModelFluxScaleWhateverTheObservedScale) {
  // The largest departure in model flux, and the root-sum-square in sigma.
  const auto departures = [](double QREF1, double QREF2, double sigma) {
    RunFolder folder;
    const std::vector<Warning> w =
        quadrature_warnings(damped::observe(folder, 'V', damped::TRUTH, QREF1, QREF2, sigma));
    EXPECT_EQ(w.size(), 1u);
    if (w.empty()) return std::pair<double, double>{0, 0};
    return std::pair<double, double>{number_after(w[0].message, "by up to "),
                                     number_after(w[0].message, " sigma there) and by ")};
  };
  const auto [flux, rss] = departures(200, 100, 0.05);
  EXPECT_GT(rss, 1.0);
  for (const auto& [QREF1, QREF2, sigma, times] : {std::tuple{2000.0, 1000.0, 0.5, 1.0},
                                                   std::tuple{100.0, 200.0, 0.05, 1.0},
                                                   std::tuple{200.0, 100.0, 0.5, 0.1}}) {
    const auto [flux_here, rss_here] = departures(QREF1, QREF2, sigma);
    EXPECT_NEAR(flux_here, flux, 0.01 * flux) << QREF1 << " " << QREF2 << " " << sigma;
    EXPECT_NEAR(rss_here, times * rss, 0.02 * times * rss) << QREF1 << " " << QREF2 << " " << sigma;
  }
}

}  // namespace
}  // namespace kest::testing

// Warnings about a fit's answer: free damping ratios and the Voigt limits (a table of bounds and
// fitted values), the degenerate combinations behind a singular J^T J, and the smoothness of
// chi^2 at a point, rough along the damped line's width with the quadrature shape V and smooth
// with the exact shape F.
#include <gtest/gtest.h>

#include <cstdio>

#include <cmath>
#include <string>
#include <vector>

#include "fit/difference_steps.hpp"
#include "fit/fit_warnings.hpp"
#include "fit/model_evaluator.hpp"
#include "fit/model_warnings.hpp"
#include "fit/observations.hpp"
#include "fit/smoothness.hpp"
#include "fit_test_support.hpp"
#include "support/fsm_header.hpp"

namespace kest::testing {
namespace {

using fit::Warning;
using fit::WarningKind;

struct DampingCase {
  const char* name;
  std::vector<std::string> arguments;
  double fitted_WIDTH2;  // of records 1 and 2 at the fitted point
  std::vector<std::pair<WarningKind, int>> warnings;
  std::string says;  // a part of the first warning
};

void PrintTo(const DampingCase& c, std::ostream* out) { *out << c.name; }

class DampingWarnings : public ::testing::TestWithParam<DampingCase> {};

// Records 1 and 2 are V, record 3 F; VoigtFtn.txt: VLO 0.01, VHI 5.
TEST_P(DampingWarnings, NameTheFreeDampingRatiosThatCrossOrMayCrossTheLimits) {
  const DampingCase& c = GetParam();
  RunFolder folder;
  Inputs in;
  in.voigt = "1\r\n0.01 5.0\r\n";
  in.fsm = FsmHeader{}.text() +
           "A V x 1.0 1.0 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n"
           "A V x 1.0 1.0 0.5 0.0 0.0 0.0 x 6560.0 0.0 0.0\r\n"
           "A F x 1.0 1.0 0.5 0.0 0.0 0.0 x 6570.0 0.0 0.0\r\n";
  in.write_to(folder);
  const RunInputs inputs = read_fit_inputs(folder);
  const fit::ParameterSet set = fit::check_parameters(request_of(c.arguments), inputs);
  std::vector<RecordText> texts = record_texts_of(inputs.texts);
  for (RecordText& t : texts) t.values.WIDTH2 = static_cast<REAL>(c.fitted_WIDTH2);
  const std::vector<Component> fitted = resolve_components(texts, inputs.limits).applied;
  // The records' own warnings at the fitted point come first, as the fit gathers them.
  std::vector<Warning> warnings = fit::record_warnings(texts, inputs.limits);
  fit::add_damping_warnings(set, inputs.components.applied, fitted, inputs.limits, warnings);
  ASSERT_EQ(warnings.size(), c.warnings.size());
  for (std::size_t k = 0; k < warnings.size(); ++k) {
    EXPECT_EQ(warnings[k].kind, c.warnings[k].first) << warnings[k].message;
    EXPECT_EQ(warnings[k].record, c.warnings[k].second) << warnings[k].message;
  }
  if (!warnings.empty()) {
    EXPECT_NE(warnings[0].message.find(c.says), std::string::npos) << warnings[0].message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, DampingWarnings,
    ::testing::Values(
        DampingCase{"WithinTheLimits", {"--free", "1.WIDTH2=0.01:5", "--free", "3.WIDTH2"}, 3.0, {}, ""},
        DampingCase{"Unbounded",
                    {"--free", "1.WIDTH2"},
                    3.0,
                    {{WarningKind::damping_bounds, 1}},
                    "record 1: the bounds of 1.WIDTH2 (none) reach beyond the Voigt limits 0.01:5 of VoigtFtn.txt: "
                    "where the damping ratio crosses one, main10 applies the record as G or L and chi^2 jumps; bound "
                    "it within the limits (--free 1.WIDTH2=0.01:5) or change the shape of record 1 from V to F"},
        DampingCase{"ALowerBoundBelowVlo",
                    {"--free", "1.WIDTH2=0:5"},
                    3.0,
                    {{WarningKind::damping_bounds, 1}},
                    "the bounds of 1.WIDTH2 (0:5) reach beyond"},
        DampingCase{"EndedAboveVhi",
                    {"--free", "1.WIDTH2"},
                    7.0,
                    // Record 2 crossed too, but its ratio is not the fit's: its own warning stays.
                    {{WarningKind::damping_outside_limits, 1}, {WarningKind::damping_outside_limits, 2}},
                    "record 1: 1.WIDTH2 ended at 7, above VHI = 5 of VoigtFtn.txt: main10 applies the record as a "
                    "Lorentz (L), where WIDTH2 has no effect and its uncertainty is undetermined; bound it within "
                    "the limits (--free 1.WIDTH2=0.01:5)"},
        DampingCase{"TiedEndedBelowVlo",
                    {"--free", "1.WIDTH2", "--tie", "2.WIDTH2=1.WIDTH2"},
                    0.001,
                    {{WarningKind::damping_outside_limits, 1}, {WarningKind::damping_outside_limits, 2}},
                    "record 1: 1.WIDTH2 ended at 0.001, below VLO = 0.01 of VoigtFtn.txt: main10 applies the record "
                    "as a Gauss (G)"},
        DampingCase{"TiedWithinBoundsTooWide",
                    {"--free", "1.WIDTH2=0.01:8", "--tie", "2.WIDTH2=1.WIDTH2"},
                    3.0,
                    {{WarningKind::damping_bounds, 1}, {WarningKind::damping_bounds, 2}},
                    "the bounds of 1.WIDTH2 (0.010000001:8)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DampingWarnings, ATiedRatioIsNamedWithItsTarget) {
  RunFolder folder;
  Inputs in;
  in.voigt = "1\r\n0.01 5.0\r\n";
  in.fsm = FsmHeader{}.text() +
           "A V x 1.0 1.0 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n"
           "A V x 1.0 1.0 0.5 0.0 0.0 0.0 x 6560.0 0.0 0.0\r\n";
  in.write_to(folder);
  const RunInputs inputs = read_fit_inputs(folder);
  const fit::ParameterSet set =
      fit::check_parameters(request_of({"--free", "1.WIDTH2", "--tie", "2.WIDTH2=1.WIDTH2"}), inputs);
  std::vector<Warning> warnings;
  fit::add_damping_warnings(set, inputs.components.applied, inputs.components.applied, inputs.limits, warnings);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[1].message.find("record 2: the bounds of 2.WIDTH2 (tied to 1.WIDTH2) (none)"), std::string::npos)
      << warnings[1].message;
  EXPECT_NE(warnings[1].message.find("--free 1.WIDTH2=0.01:5"), std::string::npos) << warnings[1].message;
}

fit::ParameterSet named(const std::vector<std::string>& names) {
  fit::ParameterSet set;
  for (const std::string& name : names) {
    fit::FreeParameter p;
    p.name = fit::parse_parameter_name(name, "--free", name);
    set.free.push_back(p);
  }
  return set;
}

TEST(CovarianceWarning, NamesTheCombinationsThatDoNotChangeTheModel) {
  // Columns: f, 3 f (the same effect), g, and a column of zeros.
  const std::vector<double> f{1, 2, 3, 4, 5}, g{1, -1, 1, -1, 2};
  std::vector<double> J;
  for (std::size_t i = 0; i < f.size(); ++i) J.insert(J.end(), {f[i], 3 * f[i], g[i], 0.0});
  const fit::ParameterSet set = named({"1.TAU", "1.WIDTH", "C0", "2.WIDTH2"});
  const std::optional<Warning> w = fit::covariance_warning(fit::covariance_of(J, 5, 4, 1.0), set);
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->kind, WarningKind::undetermined_covariance);
  EXPECT_EQ(w->record, 0);  // records 1 and 2
  EXPECT_NE(w->message.find("the model does not change along 2.WIDTH2 alone; along 0.71 1.TAU - 0.71 1.WIDTH "),
            std::string::npos)
      << w->message;
  EXPECT_EQ(w->message.find("C0"), std::string::npos) << w->message;

  // One record's parameters alone: the warning names the record.
  std::vector<double> J2;
  for (std::size_t i = 0; i < f.size(); ++i) J2.insert(J2.end(), {f[i], -2 * f[i], g[i]});
  const std::optional<Warning> one = fit::covariance_warning(fit::covariance_of(J2, 5, 3, 1.0),
                                                             named({"1.TAU", "1.WIDTH", "C0"}));
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->record, 1);
  EXPECT_NE(one->message.find("record 1: the uncertainties are undetermined (J^T J is singular): the model does not "
                              "change along 0.71 1.TAU + 0.71 1.WIDTH "),
            std::string::npos)
      << one->message;

  std::vector<double> independent;
  for (std::size_t i = 0; i < f.size(); ++i) independent.insert(independent.end(), {f[i], g[i]});
  EXPECT_FALSE(fit::covariance_warning(fit::covariance_of(independent, 5, 2, 1.0), named({"1.TAU", "C0"})));
}

TEST(CovarianceWarning, NamesThePairsTheDataHardlyTellApart) {
  // Columns f and f + e g: their correlation approaches 1 as e falls, without J^T J turning
  // singular. The warning starts where the report's three decimals read 0.999.
  const std::vector<double> f{1, 2, 3, 4, 5}, g{1, -1, 1, -1, 2}, h{0, 1, 0, -1, 0};
  struct Case {
    double e;
    bool warned;
  };
  for (const Case c : {Case{0.005, true}, Case{-0.005, true}, Case{0.2, false}}) {
    std::vector<double> J;
    for (std::size_t i = 0; i < f.size(); ++i) J.insert(J.end(), {f[i], f[i] + c.e * g[i], h[i]});
    const fit::Covariance covariance = fit::covariance_of(J, 5, 3, 1.0);
    ASSERT_TRUE(covariance.determined) << c.e;
    const std::optional<Warning> w = fit::covariance_warning(covariance, named({"2.WIDTH", "2.EPSILON", "C0"}));
    ASSERT_EQ(w.has_value(), c.warned) << c.e << ": correlation " << covariance.correlation[1];
    if (!c.warned) continue;
    EXPECT_EQ(w->kind, WarningKind::near_degenerate);
    EXPECT_EQ(w->record, 2);
    char shown[16];
    std::snprintf(shown, sizeof shown, "%.3f", covariance.correlation[1]);
    EXPECT_NE(w->message.find(std::string("record 2: the data hardly tell apart 2.WIDTH and 2.EPSILON (") + shown +
                              ")"),
              std::string::npos)
        << w->message;
    EXPECT_EQ(w->message.find("C0"), std::string::npos) << w->message;
  }
}

// The smoothness at the damped line's true values, observed exactly with sigma 0.002 on the
// model flux scale.
std::vector<fit::ParameterSmoothness> smoothness_of(char shape, const std::vector<std::string>& arguments) {
  RunFolder folder;
  const RunInputs inputs = damped::observe(folder, shape, damped::TRUTH, 200, 100, 0.2);
  const fit::ParameterSet set = fit::check_parameters(request_of(arguments), inputs);
  const fit::Observations obs = fit::select_observations(inputs, {}, set.free.size());
  fit::ModelEvaluator evaluator(inputs, set, 1);
  const fit::DifferenceSteps steps(inputs, set);
  std::vector<double> x;
  for (const fit::FreeParameter& p : set.free) x.push_back(p.start);
  const fit::PointOutcome centre = evaluator.evaluate(x);
  EXPECT_TRUE(centre.model.has_value());
  return fit::smoothness_at(evaluator, steps, obs, x, *centre.model);
}

TEST(Smoothness, RoughAlongTheQuadratureWidthAndSmoothForTheExactProfile) {
  const std::vector<std::string> arguments = damped::free_all();
  const std::vector<fit::ParameterSmoothness> V = smoothness_of('V', arguments);
  const std::vector<fit::ParameterSmoothness> F = smoothness_of('F', arguments);
  ASSERT_EQ(V.size(), 4u);
  ASSERT_EQ(F.size(), 4u);
  for (const fit::ParameterSmoothness& s : F) {
    EXPECT_FALSE(s.rough()) << s.parameter << ": " << s.disagreement << " > " << s.expected;
    // A smooth model: the truncation of the central differences, far below the bound.
    EXPECT_LT(s.disagreement, s.expected / 3) << s.parameter;
  }
  // The width of the quadrature profile: its error changes irregularly with WIDTH.
  EXPECT_EQ(V[1].parameter, 1u);
  EXPECT_TRUE(V[1].rough()) << V[1].disagreement << " <= " << V[1].expected;
  EXPECT_GT(V[1].disagreement, 0.1);
}

TEST(Smoothness, AParameterAtABoundIsNotJudged) {
  // The damping ratio at its upper bound: one-sided differences only.
  const std::vector<fit::ParameterSmoothness> s =
      smoothness_of('F', {"--free", "1.TAU", "--free", "1.WIDTH2=0.01:2", "--free", "C0"});
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].parameter, 0u);
  EXPECT_EQ(s[1].parameter, 2u);
}

}  // namespace
}  // namespace kest::testing

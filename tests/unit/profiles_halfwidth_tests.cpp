// The half-width solvers: the worked cases, the steps told to the caller, the bisection
// fallback of the rotation-Gauss solver and the failure after 15 Newton steps.
#include <cerf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/profiles/level_bisection.hpp"
#include "engine/profiles/profiles.hpp"
#include "engine/profiles/rotgauss_quadrature.hpp"

namespace kest {
namespace {

struct Step {
  float HW, change;
  bool operator==(const Step&) const = default;
};

struct RecordedSteps final : VoigtStepSink {
  std::vector<Step> steps;
  void step(float HW, float change) override { steps.push_back({HW, change}); }
};

TEST(ProfilesVoigtHalfWidth, WorkedCaseConvergesInTwoToldSteps) {
  RecordedSteps sink;
  float HW = 0.0987647f;
  const HalfWidthOutcome outcome = VOIGT_HALFWIDTH(0.5f, HW, 50.0f, 0.5f, 5000.0f, sink);
  EXPECT_TRUE(outcome.converged);
  EXPECT_EQ(outcome.steps, 2);
  ASSERT_EQ(sink.steps.size(), 2u);
  EXPECT_GT(sink.steps[0].change, 1e-6f);
  EXPECT_LE(sink.steps[1].change, 1e-6f);
  EXPECT_EQ(sink.steps[1].HW, HW);
  EXPECT_EQ(sink.steps[0].change, std::fabs(sink.steps[0].HW - 0.0987647f));
  EXPECT_NEAR(HW, 0.098530, 1e-6);

  // Independently: H(0.5, v)/H(0.5, 0) = 0.5 at v = HW sqrt(GW) / H(0.5, 0).
  const double H0 = re_w_of_z(0.0, 0.5);
  const double v = HW * std::sqrt(50.0) / H0;
  EXPECT_NEAR(re_w_of_z(v, 0.5) / H0, 0.5, 2e-6);
}

TEST(ProfilesVoigtHalfWidth, ZeroDampingSolvesTheLevelOfTheCoarseStepRuleAgainstTheFineCentre) {
  // With a = 0 the integrand is exp(-v^2) at every interior node and 0 at the two ends, so a
  // rule of 2N intervals gives exp(-v^2) * pi (1 - 1/(3N)) (pi in single precision). The steps
  // integrate with N = 200 and the centre with N = 1000, so the level met is
  // exp(-v^2) (1 - 1/600) = LEVEL (1 - 1/3000), not exp(-v^2) = LEVEL.
  constexpr double pi = 3.1415927410125732;
  const float GW = 50.0f, LEVEL = 0.5f;
  const double fine = 1.0 - 1.0 / 3000.0, coarse = 1.0 - 1.0 / 600.0;
  const double v = std::sqrt(-std::log(LEVEL * fine / coarse));
  const double expected = v / (std::sqrt(static_cast<double>(GW)) / (pi * fine) * pi);
  RecordedSteps sink;
  float HW = 0.12f;
  const HalfWidthOutcome outcome = VOIGT_HALFWIDTH(LEVEL, HW, GW, 0.0f, 5000.0f, sink);
  EXPECT_TRUE(outcome.converged);
  EXPECT_NEAR(HW, expected, 2e-7);
}

TEST(ProfilesVoigtHalfWidth, FailsAfterFifteenStepsWithFourteenToldAndZeroWidth) {
  // LEVEL 1 puts a double root at the centre: Newton only halves the distance to it.
  for (const float start : {0.1f, 0.025f}) {
    RecordedSteps sink;
    float HW = start;
    const HalfWidthOutcome outcome = VOIGT_HALFWIDTH(1.0f, HW, 50.0f, 0.5f, 5000.0f, sink);
    EXPECT_FALSE(outcome.converged) << "start " << start;
    EXPECT_EQ(outcome.steps, 15);
    EXPECT_EQ(HW, 0.0f);
    ASSERT_EQ(sink.steps.size(), 14u);
    for (const Step& s : sink.steps) EXPECT_GT(s.change, 1e-6f);
  }
}

TEST(ProfilesVoigtHalfWidth, FifteenthIterateIsDiscardedEvenWhenItWouldConverge) {
  RecordedSteps failed;
  float HW = 0.025f;
  VOIGT_HALFWIDTH(1.0f, HW, 50.0f, 0.5f, 5000.0f, failed);
  ASSERT_EQ(failed.steps.size(), 14u);

  // Started from the first iterate, the same sequence meets the tolerance at its 14th step.
  RecordedSteps later;
  float later_HW = failed.steps[0].HW;
  const HalfWidthOutcome outcome = VOIGT_HALFWIDTH(1.0f, later_HW, 50.0f, 0.5f, 5000.0f, later);
  EXPECT_TRUE(outcome.converged);
  EXPECT_EQ(outcome.steps, 14);
  ASSERT_EQ(later.steps.size(), 14u);
  EXPECT_TRUE(std::equal(failed.steps.begin() + 1, failed.steps.end(), later.steps.begin()));
  EXPECT_LE(later.steps[13].change, 1e-6f);
}

// The rule's own normalised rotation-Gauss profile at distance d from the line centre.
double rule_ratio(float VSINI, float SIGMA, float XC, double d) {
  const profiles::RotGaussScales scales = profiles::rotgauss_scales(VSINI, SIGMA, XC);
  const profiles::RotGaussQuadrature<800> q(scales.ROT_B);
  return *q.integral(d / scales.s) / *q.integral(0.0);
}

double worked_rotgauss_ratio(double d) { return rule_ratio(50.0f, 0.05f, 5000.0f, d); }

TEST(ProfilesRotGaussHalfWidth, WorkedCaseFromInsideAndFromBeyondTheLevelPoint) {
  struct Case {
    float start;
    bool newton_steps_taken;
  };
  for (const Case c : {Case{0.5f, true}, Case{0.7f, true}, Case{1.0f, false}, Case{3.0f, false}}) {
    float HW = c.start;
    const HalfWidthOutcome outcome = ROTGAUSS_HALFWIDTH(0.5f, HW, 50.0f, 0.05f, 5000.0f);
    EXPECT_TRUE(outcome.converged) << "start " << c.start;
    EXPECT_EQ(outcome.steps > 0, c.newton_steps_taken) << "start " << c.start;
    EXPECT_NEAR(HW, 0.71414, 1e-5) << "start " << c.start;
    EXPECT_GT(worked_rotgauss_ratio(HW - 1e-6), 0.5) << "start " << c.start;
    EXPECT_LT(worked_rotgauss_ratio(HW + 1e-6), 0.5) << "start " << c.start;
  }
}

TEST(ProfilesRotGaussHalfWidth, SolvedWidthLiesWithinOneMillionthOfTheLevelPoint) {
  struct Case {
    float LEVEL, start, VSINI, SIGMA, XC;
  };
  for (const Case c :
       {Case{0.3f, 0.4f, 80.0f, 0.1f, 4861.3f}, Case{0.8f, 0.2f, 80.0f, 0.1f, 4861.3f},
        Case{0.8f, 2.0f, 80.0f, 0.1f, 4861.3f}, Case{0.5f, 0.1f, 5.0f, 0.3f, 6562.8f}}) {
    float HW = c.start;
    const HalfWidthOutcome outcome = ROTGAUSS_HALFWIDTH(c.LEVEL, HW, c.VSINI, c.SIGMA, c.XC);
    EXPECT_TRUE(outcome.converged) << "level " << c.LEVEL << " start " << c.start;
    EXPECT_GT(rule_ratio(c.VSINI, c.SIGMA, c.XC, HW - 1e-6), c.LEVEL) << "level " << c.LEVEL;
    EXPECT_LT(rule_ratio(c.VSINI, c.SIGMA, c.XC, HW + 1e-6), c.LEVEL) << "level " << c.LEVEL;
  }
}

TEST(ProfilesRotGaussHalfWidth, BisectionEndsOnTheLastMidpointOnceTheBracketIsNarrow) {
  struct Case {
    double upper;
    int passes;
  };
  for (const Case c : {Case{0.7, 20}, Case{1.0, 20}, Case{2.0, 21}, Case{1.5e-6, 1}}) {
    int passes = 0;
    double last_midpoint = -1.0;
    const double result = profiles::bisect_to_level(c.upper, 0.5f, [&](double m) {
      ++passes;
      last_midpoint = m;
      return worked_rotgauss_ratio(m);
    });
    EXPECT_EQ(passes, c.passes) << "upper " << c.upper;
    EXPECT_EQ(result, last_midpoint);
  }
}

TEST(ProfilesRotGaussHalfWidth, NegativeRotationalShiftIsItsOutcome) {
  float HW = 0.7f;
  const HalfWidthOutcome outcome = ROTGAUSS_HALFWIDTH(0.5f, HW, -50.0f, 0.05f, 5000.0f);
  EXPECT_EQ(outcome.quadrature, Quadrature::negative_rotgauss_integrand);
  EXPECT_EQ(HW, 0.7f) << "the start value stays";
}

}  // namespace
}  // namespace kest

// The run traps invalid operation, division by zero and overflow. Ordinary lines raise none of
// them; the faulty inputs named for the profile routines raise theirs through plain arithmetic,
// also when there is no sample, as long as the centre integral meets them.
#include <gtest/gtest.h>

#include <cfenv>
#include <vector>

#include "engine/profiles/profiles.hpp"

namespace kest {
namespace {

constexpr int TRAPPED = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

struct IgnoredSteps final : VoigtStepSink {
  void step(float, float) override {}
};

// Samples from the core to the far wings of a line at XC.
std::vector<float> core_to_far_wings(float XC) {
  std::vector<float> X;
  for (float d : {0.0f, 0.05f, -0.3f, 1.0f, -4.0f, 30.0f, -500.0f}) X.push_back(XC + d);
  return X;
}

TEST(ProfilesFpFlags, OrdinaryLinesRaiseNoTrappedFlag) {
  const float XC = 5000.0f;
  const std::vector<float> X = core_to_far_wings(XC);
  std::vector<float> PROF(X.size());
  IgnoredSteps sink;
  std::feclearexcept(FE_ALL_EXCEPT);
  VOIGT_PROFILE(50.0f, 0.5f, X, XC, PROF);
  VOIGT_PROFILE(50.0f, 0.0f, X, XC, PROF);
  ROTGAUSS_PROFILE(50.0f, 0.05f, X, XC, PROF);
  float HW = 0.0987647f;
  VOIGT_HALFWIDTH(0.5f, HW, 50.0f, 0.5f, XC, sink);
  HW = 0.1f;
  VOIGT_HALFWIDTH(1.0f, HW, 50.0f, 0.5f, XC, sink);  // the failing solve
  HW = 0.5f;
  ROTGAUSS_HALFWIDTH(0.5f, HW, 50.0f, 0.05f, XC);
  HW = 3.0f;
  ROTGAUSS_HALFWIDTH(0.5f, HW, 50.0f, 0.05f, XC);
  EXPECT_EQ(std::fetestexcept(TRAPPED), 0);
}

TEST(ProfilesFpFlags, FaultyRotGaussWidthsFaultWhereTheArithmeticDoes) {
  const float XC = 5000.0f;
  const std::vector<float> X = core_to_far_wings(XC);
  std::vector<float> PROF(X.size());
  struct Case {
    float VSINI, SIGMA;
    bool with_samples;
    int raised;  // the trapped flags expected
  };
  // SIGMA 0: the rotational shift divides by zero before the centre integral (the samples
  // then meet 0/0 and inf - inf as well). VSINI 0: the centre integral is 0 and each sample's
  // normalisation is 0/0; without samples nothing faults.
  for (const Case c :
       {Case{50.0f, 0.0f, false, FE_DIVBYZERO}, Case{50.0f, 0.0f, true, FE_DIVBYZERO | FE_INVALID},
        Case{0.0f, 0.05f, true, FE_INVALID}, Case{0.0f, 0.05f, false, 0}}) {
    const std::span<const float> samples =
        c.with_samples ? std::span<const float>(X) : std::span<const float>();
    std::feclearexcept(FE_ALL_EXCEPT);
    ROTGAUSS_PROFILE(c.VSINI, c.SIGMA, samples, XC, std::span<float>(PROF).first(samples.size()));
    EXPECT_EQ(std::fetestexcept(TRAPPED), c.raised) << "vsini " << c.VSINI << " sigma " << c.SIGMA;
  }
}

TEST(ProfilesFpFlags, NegativeGaussianCoefficientHasNoSquareRoot) {
  const float XC = 5000.0f;
  const std::vector<float> X{XC + 0.1f};
  std::vector<float> PROF(1);
  std::feclearexcept(FE_ALL_EXCEPT);
  VOIGT_PROFILE(-50.0f, 0.5f, X, XC, PROF);
  EXPECT_NE(std::fetestexcept(FE_INVALID), 0);
}

TEST(ProfilesFpFlags, NewtonStepFromTheCentreDividesByZero) {
  IgnoredSteps sink;
  float HW = 0.0f;
  std::feclearexcept(FE_ALL_EXCEPT);
  VOIGT_HALFWIDTH(0.5f, HW, 50.0f, 0.5f, 5000.0f, sink);
  EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
}

}  // namespace
}  // namespace kest

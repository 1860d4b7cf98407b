// The equivalent width of one component alone on the continuum against the series of its
// integral, for an absorption and an emission; the order of the samples does not matter.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/component_profile.hpp"
#include "fit/equivalent_width.hpp"

namespace kest::fit {
namespace {

// The integral of 1 - exp(-tau exp(-x^2/(2 sigma^2))) over all x: the sum over k of
// (-1)^(k+1) tau^k/k! sigma sqrt(2 pi/k).
double gauss_depth_integral(double tau, double sigma) {
  double sum = 0, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= tau / k;
    sum += (k % 2 == 1 ? 1 : -1) * term * sigma * std::sqrt(2 * std::numbers::pi / k);
  }
  return sum;
}

struct Line {
  Component record;
  std::vector<REAL> X, CONT, PV;
};

// A Gauss line of sigma 1 at 5000 on samples 0.01 apart over +-10 sigma.
Line gauss_line(const char* kind, float tau, float ampl, float continuum) {
  Line line;
  ComponentSequence sequence(VoigtLimits{0.01f, 5.0f});
  ComponentRecord& r = sequence.record();
  r.KIND.assign(kind);
  r.SHAPE.assign("G");
  r.WIDTH = 1.0f;
  r.TAU = tau;
  r.AMPL = ampl;
  r.WAVE0 = 5000.0f;
  line.record = sequence.next().component;
  for (int i = 0; i <= 2000; ++i) line.X.push_back(4990.0f + 0.01f * static_cast<float>(i));
  line.CONT.assign(line.X.size(), continuum);
  line.PV = component_profile(line.record, line.X).PV;
  return line;
}

TEST(EquivalentWidth, AbsorptionIsTheIntegralOfItsDepth) {
  const Line line = gauss_line("A", 0.5f, 0.0f, 1.5f);
  const std::optional<double> width = equivalent_width(line.record, line.PV, line.X, line.CONT);
  ASSERT_TRUE(width);
  EXPECT_NEAR(*width, gauss_depth_integral(0.5, 1.0), 1e-5);
}

TEST(EquivalentWidth, EmissionIsNegativeAndScaledByTheContinuum) {
  const Line line = gauss_line("E", 0.5f, 0.3f, 2.0f);
  const std::optional<double> width = equivalent_width(line.record, line.PV, line.X, line.CONT);
  ASSERT_TRUE(width);
  EXPECT_NEAR(*width, -0.3 / 2.0 * gauss_depth_integral(0.5, 1.0), 1e-5);
}

TEST(EquivalentWidth, SamplesInAnyOrderGiveTheSameWidth) {
  Line line = gauss_line("A", 0.8f, 0.0f, 1.0f);
  const double sorted = *equivalent_width(line.record, line.PV, line.X, line.CONT);
  std::reverse(line.X.begin(), line.X.end());
  std::reverse(line.PV.begin(), line.PV.end());
  std::swap(line.X[10], line.X[700]);
  std::swap(line.PV[10], line.PV[700]);
  EXPECT_EQ(*equivalent_width(line.record, line.PV, line.X, line.CONT), sorted);
}

TEST(EquivalentWidth, NoneWhereTheContinuumIsZero) {
  Line line = gauss_line("A", 0.5f, 0.0f, 1.0f);
  line.CONT[1500] = 0.0f;
  EXPECT_FALSE(equivalent_width(line.record, line.PV, line.X, line.CONT));
}

}  // namespace
}  // namespace kest::fit

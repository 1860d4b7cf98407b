// The rotation-broadened Gauss profile against the convolution it stands for and against its
// two limits; its centre, symmetries and the stop on a negative rotational shift.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/profiles/profiles.hpp"

namespace kest {
namespace {

constexpr double LIGHT_SPEED = 300000.0;

// Gaussian of standard deviation sigma convolved with the half-ellipse of a uniformly bright
// disc of half-width w: integral over the disc chord y = w sin(theta) of
// cos^2(theta) exp(-(dx + w sin(theta))^2 / (2 sigma^2)), by a fine midpoint rule (the
// integrand is smooth and vanishes with its derivative at both ends).
double rotation_convolution(double dx, double w, double sigma) {
  constexpr int steps = 20000;
  const double h = 3.14159265358979323846 / steps;
  double sum = 0.0;
  for (int i = 0; i < steps; ++i) {
    const double theta = -1.5707963267948966 + (i + 0.5) * h;
    const double c = std::cos(theta);
    const double z = (dx + w * std::sin(theta)) / sigma;
    sum += c * c * std::exp(-0.5 * z * z);
  }
  return sum * h;
}

std::vector<float> offsets_from(float XC, std::initializer_list<float> offsets) {
  std::vector<float> X;
  for (float d : offsets) X.push_back(XC + d);
  return X;
}

TEST(ProfilesRotGauss, FollowsTheGaussianConvolvedWithTheRotationKernel) {
  const float VSINI = 50.0f, SIGMA = 0.05f, XC = 5000.0f;
  const double w = XC * static_cast<double>(VSINI) / LIGHT_SPEED;
  const std::vector<float> X =
      offsets_from(XC, {0.0f, 0.1f, -0.3f, 0.6f, 0.7141f, -0.8f, 0.9f, 1.0f});
  std::vector<float> PROF(X.size());
  ROTGAUSS_PROFILE(VSINI, SIGMA, X, XC, PROF);
  const double centre = rotation_convolution(0.0, w, SIGMA);
  for (std::size_t j = 0; j < X.size(); ++j) {
    const double dx = static_cast<double>(X[j]) - XC;
    EXPECT_NEAR(PROF[j], rotation_convolution(dx, w, SIGMA) / centre, 1e-6) << "dx=" << dx;
  }
}

TEST(ProfilesRotGauss, SlowRotationGivesTheGaussian) {
  const float SIGMA = 0.05f, XC = 5000.0f;
  const std::vector<float> X = offsets_from(XC, {0.02f, 0.05f, -0.1f, 0.15f, 0.2f});
  std::vector<float> PROF(X.size());
  ROTGAUSS_PROFILE(0.01f, SIGMA, X, XC, PROF);
  for (std::size_t j = 0; j < X.size(); ++j) {
    const double dx = static_cast<double>(X[j]) - XC;
    EXPECT_NEAR(PROF[j], std::exp(-dx * dx / (2.0 * SIGMA * SIGMA)), 2e-6) << "dx=" << dx;
  }
}

TEST(ProfilesRotGauss, NarrowGaussianGivesTheHalfEllipse) {
  const float VSINI = 50.0f, XC = 5000.0f;
  const double w = XC * static_cast<double>(VSINI) / LIGHT_SPEED;
  const std::vector<float> X = offsets_from(
      XC, {0.0f, static_cast<float>(0.3 * w), static_cast<float>(-0.6 * w),
           static_cast<float>(0.9 * w), static_cast<float>(1.1 * w), static_cast<float>(-1.5 * w)});
  std::vector<float> PROF(X.size());
  ROTGAUSS_PROFILE(VSINI, 0.001f, X, XC, PROF);
  for (std::size_t j = 0; j < 4; ++j) {
    const double f = (static_cast<double>(X[j]) - XC) / w;
    EXPECT_NEAR(PROF[j], std::sqrt(1.0 - f * f), 5e-5) << "f=" << f;
  }
  EXPECT_LT(PROF[4], 1e-30f);
  EXPECT_LT(PROF[5], 1e-30f);
}

TEST(ProfilesRotGauss, CentreIsOneWithinTheRoundingOfTheCentreIntegralToReal) {
  // The centre sample's integral is the centre integral itself, divided by that integral held
  // as REAL: 1, or the REAL just below 1 when the rounding went up.
  struct Case {
    float VSINI, SIGMA, XC, centre;
  };
  for (const Case c :
       {Case{120.0f, 0.05f, 4340.47f, 1.0f}, Case{120.0f, 1.0f, 6562.8f, 1.0f},
        Case{50.0f, 0.5f, 5000.0f, 0.99999994f}, Case{10.0f, 0.2f, 4340.47f, 0.99999994f}}) {
    const std::vector<float> X{c.XC};
    std::vector<float> PROF(1);
    ROTGAUSS_PROFILE(c.VSINI, c.SIGMA, X, c.XC, PROF);
    EXPECT_EQ(PROF[0], c.centre) << "vsini=" << c.VSINI << " sigma=" << c.SIGMA;
  }
}

TEST(ProfilesRotGauss, EvenAboutTheCentreAndUnderFlippingBothWidths) {
  const float XC = 5000.0f;
  const std::vector<float> X = offsets_from(XC, {0.25f, -0.25f, 0.75f, -0.75f, 0.875f, -0.875f});
  std::vector<float> both_positive(X.size()), both_negative(X.size());
  ROTGAUSS_PROFILE(50.0f, 0.05f, X, XC, both_positive);
  ROTGAUSS_PROFILE(-50.0f, -0.05f, X, XC, both_negative);
  EXPECT_EQ(both_positive, both_negative);
  for (std::size_t j = 0; j < X.size(); j += 2) EXPECT_EQ(both_positive[j], both_positive[j + 1]);
}

TEST(ProfilesRotGauss, NegativeRotationalShiftIsReportedBeforeAnyValueIsWritten) {
  struct Case {
    float VSINI, SIGMA, XC;
  };
  for (const Case c :
       {Case{-50.0f, 0.05f, 5000.0f}, Case{50.0f, -0.05f, 5000.0f}, Case{50.0f, 0.05f, -5000.0f}}) {
    const std::vector<float> X{c.XC, c.XC + 0.1f};
    std::vector<float> PROF(2, -3.0f);
    EXPECT_EQ(ROTGAUSS_PROFILE(c.VSINI, c.SIGMA, X, c.XC, PROF), Quadrature::negative_rotgauss_integrand);
    EXPECT_EQ(PROF, std::vector<float>(2, -3.0f));
  }
}

}  // namespace
}  // namespace kest

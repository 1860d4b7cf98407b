// The line quantities of one component against values known in closed form: a Gauss line's
// full width at half maximum for any optical depth, its equivalent width for a small one, an
// optically thin emission's flux; the widths of V and M against twice the half width main10
// solves; those of F and D against the Voigt width formula of Olivero and Longbothum and the
// limb-darkened rotation profile.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/component_profile.hpp"
#include "engine/half_width.hpp"
#include "fit/line_quantities.hpp"

namespace kest::fit {
namespace {

constexpr double pi = std::numbers::pi;

struct Record {
  const char* KIND = "A";
  const char* SHAPE = "G";
  float WIDTH = 1.0f, WIDTH2 = 0.0f, TAU = 0.5f, AMPL = 0.0f, AMPL0 = 0.0f, SHIFT = 0.0f, WAVE0 = 5000.0f,
        EXTRA1 = 0.0f;
};

Component component(const Record& d) {
  ComponentSequence sequence(VoigtLimits{0.01f, 5.0f});
  ComponentRecord& r = sequence.record();
  r.KIND.assign(d.KIND);
  r.SHAPE.assign(d.SHAPE);
  r.WIDTH = d.WIDTH;
  r.WIDTH2 = d.WIDTH2;
  r.TAU = d.TAU;
  r.AMPL = d.AMPL;
  r.AMPL0 = d.AMPL0;
  r.SHIFT = d.SHIFT;
  r.WAVE0 = d.WAVE0;
  r.EXTRA1 = d.EXTRA1;
  return sequence.next().component;
}

// The Gauss line's width: the profile exp(-x^2/(2 sigma^2)) falls to the level p_h at
// x = sigma sqrt(2 ln(1/p_h)), with p_h = -ln((1 + exp(-tau))/2)/tau (0.5 as tau -> 0).
double gauss_fwhm(double sigma, double tau) {
  const double level = -std::log((1 + std::exp(-tau)) / 2) / tau;
  return 2 * sigma * std::sqrt(2 * std::log(1 / level));
}

TEST(LineQuantities, GaussWidthForAnyOpticalDepth) {
  struct Case {
    const char* KIND;
    float sigma, tau;
  };
  for (const Case& c : {Case{"A", 1.0f, 1e-6f}, Case{"A", 0.7f, 0.5f}, Case{"A", 1.3f, 3.0f}, Case{"E", 0.9f, 2.0f}}) {
    const double fwhm = full_width_at_half_maximum(component({c.KIND, "G", c.sigma, 0, c.tau, 1.0f}));
    EXPECT_NEAR(fwhm, gauss_fwhm(c.sigma, c.tau), 1e-6 * c.sigma) << c.KIND << " sigma " << c.sigma << " tau " << c.tau;
  }
  // The thin limit is 2 sqrt(2 ln 2) sigma.
  EXPECT_NEAR(full_width_at_half_maximum(component({"A", "G", 1.0f, 0, 1e-6f})), 2 * std::sqrt(2 * std::log(2.0)),
              1e-6);
}

// A Gauss line of sigma 1 at 5000 (shifted by 0.25) on samples 0.01 apart over +-10.
struct Sampled {
  Component c;
  std::vector<REAL> X, CONT, PV;
};
Sampled sampled(const Record& d, float continuum) {
  Sampled s{component(d), {}, {}, {}};
  for (int i = 0; i <= 2000; ++i) s.X.push_back(4990.25f + 0.01f * static_cast<float>(i));
  s.CONT.assign(s.X.size(), continuum);
  s.PV = component_profile(s.c, s.X).PV;
  return s;
}

TEST(LineQuantities, CentreVelocityAndThinEquivalentWidth) {
  const double tau = 0.01;
  const Sampled s = sampled({"A", "G", 1.0f, 0, static_cast<float>(tau), 0, 0, 0.25f}, 2.0f);
  const LineValues v = line_values(s.c, s.PV, s.X, s.CONT, 1.0);
  EXPECT_DOUBLE_EQ(at(v, LineQuantity::centre), 5000.25);
  EXPECT_NEAR(at(v, LineQuantity::velocity), 299792.458 * 0.25 / 5000, 1e-9);
  EXPECT_NEAR(at(v, LineQuantity::fwhm_velocity), 299792.458 * at(v, LineQuantity::fwhm) / 5000.25, 1e-9);
  // The integral of 1 - exp(-tau e^(-x^2/2)) to third order in tau (the next term is 2e-8 of
  // it); the depths are REALs to 6e-8 of the continuum, 1e-5 of a depth of 0.01 at one sample.
  const double thin = tau * std::sqrt(2 * pi) * (1 - tau / (2 * std::sqrt(2.0)) + tau * tau / (6 * std::sqrt(3.0)));
  EXPECT_NEAR(at(v, LineQuantity::equivalent_width), thin, 1e-6 * thin);
  EXPECT_TRUE(std::isnan(at(v, LineQuantity::flux)));  // an absorption has none
}

TEST(LineQuantities, ThinEmissionFluxIsAmplitudeTimesSigmaRootTwoPi) {
  // On a zero continuum too: the equivalent width is undefined there, the flux is not.
  for (const float continuum : {0.0f, 3.0f}) {
    const Sampled s = sampled({"E", "G", 1.0f, 0, 0.0f, 0, 0.4f}, continuum);
    const double QPERF = 250;
    const LineValues v = line_values(s.c, s.PV, s.X, s.CONT, QPERF);
    EXPECT_NEAR(at(v, LineQuantity::flux), QPERF * 0.4 * std::sqrt(2 * pi), 1e-5) << continuum;
    EXPECT_NEAR(at(v, LineQuantity::fwhm), 2 * std::sqrt(2 * std::log(2.0)), 1e-6);
    EXPECT_EQ(std::isnan(at(v, LineQuantity::equivalent_width)), continuum == 0.0f);
  }
}

// V and M: twice the half width main10 solves at the component's half-depth level.
TEST(LineQuantities, VoigtAndRotationGaussWidthIsTwiceTheSolvedHalfWidth) {
  for (const Record& d : {Record{"A", "V", 0.8f, 0.5f, 0.6f}, Record{"A", "V", 1.2f, 2.0f, 3.0f},
                          Record{"A", "M", 60.0f, 0.3f, 0.4f}, Record{"E", "M", 40.0f, 0.5f, 1.5f, 0.2f}}) {
    const Component c = component(d);
    NoHalfWidthEvents events;
    const HalfWidthSolve solved = solve_half_width(c, half_depth_level(c.settled.TAU), events);
    ASSERT_TRUE(solved.half_width && solved.half_width->converged) << d.SHAPE;
    const double fwhm = full_width_at_half_maximum(c);
    EXPECT_NEAR(fwhm, 2 * to_double(solved.half_width->HW), 2e-5 * fwhm) << d.SHAPE << " " << d.WIDTH;
  }
}

// F: the Voigt width of Olivero and Longbothum (1977), good to 2e-4: f_V = 0.5346 f_L +
// sqrt(0.2166 f_L^2 + f_G^2). F's profile is H(a, v)/H(a, 0) at v = x/(sigma sqrt(2) H(a, 0)),
// so its Gaussian sigma is H(a, 0) sigma and its Lorentz half width a H(a, 0) sigma sqrt(2):
// f_G = 2 sqrt(2 ln 2) H(a, 0) sigma, f_L = 2 sqrt(2) a H(a, 0) sigma, with
// H(a, 0) = exp(a^2) erfc(a).
TEST(LineQuantities, ExactVoigtWidthAgreesWithTheVoigtWidthFormula) {
  for (const float a : {0.0f, 0.3f, 1.0f, 4.0f}) {
    const float sigma = 0.8f;
    const double H0 = std::exp(static_cast<double>(a) * a) * std::erfc(a);
    const double f_G = 2 * std::sqrt(2 * std::log(2.0)) * H0 * sigma;
    const double f_L = 2 * std::sqrt(2.0) * a * H0 * sigma;
    const double expected = 0.5346 * f_L + std::sqrt(0.2166 * f_L * f_L + f_G * f_G);
    const double fwhm = full_width_at_half_maximum(component({"E", "F", sigma, a, 0.0f, 0, 1.0f}));
    EXPECT_NEAR(fwhm, expected, 3e-4 * expected) << "a " << a;
  }
}

// D with a blur far narrower than the disc: the limb-darkened rotation profile, normalised at its
// centre, (2 (1 - e) sqrt(1 - y^2) + (pi e/2)(1 - y^2)) / (2 (1 - e) + pi e/2) with y the
// distance over the rotational half width v sin i * centre / 300000 (main10's c), falls to 1/2
// at y found here by bisection.
TEST(LineQuantities, LimbDarkenedWidthFollowsTheRotationProfile) {
  for (const float epsilon : {0.0f, 0.6f, 1.0f}) {
    const double e = epsilon;
    const auto p = [&](double y) {
      return (2 * (1 - e) * std::sqrt(1 - y * y) + pi * e / 2 * (1 - y * y)) / (2 * (1 - e) + pi * e / 2);
    };
    double lo = 0, hi = 1;
    for (int k = 0; k < 60; ++k) (p((lo + hi) / 2) > 0.5 ? lo : hi) = (lo + hi) / 2;
    const double half_width = 100.0 * 5000.0 / 300000.0;
    const double fwhm = full_width_at_half_maximum(component({"E", "D", 100.0f, 0.005f, 0.0f, 0, 1.0f, 0, 5000.0f, epsilon}));
    EXPECT_NEAR(fwhm, 2 * lo * half_width, 1e-4 * fwhm) << "epsilon " << epsilon;
  }
}

}  // namespace
}  // namespace kest::fit

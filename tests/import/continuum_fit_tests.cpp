// The fitted continuum of a starting run folder: the polynomial in main10's t = lambda * 0.001
// that comes out of a fit in the centred basis, the weights, the clipping of lines (statistical,
// fixed seeds), the level under a fitted continuum, and the samples refused.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "errors/command_error.hpp"
#include "outputs/run_folder/continuum_coefficients.hpp"
#include "outputs/run_folder/continuum_fit.hpp"
#include "outputs/run_folder/continuum_level.hpp"

namespace kest::run_folder {
namespace {

// main10's t per Angstrom: 0.001 rounded to single precision, widened.
const double t_per_angstrom = static_cast<double>(0.001f);

double cubic_in_t(const std::array<double, 4>& q, double wavelength) {
  const double t = wavelength * t_per_angstrom;
  return q[0] + q[1] * t + q[2] * t * t + q[3] * t * t * t;
}

std::vector<bool> all(const FitSamples& s) { return std::vector<bool>(s.wavelengths.size(), true); }

TEST(CoefficientsInT, NoiselessPolynomialsComeBackWithTheirCoefficients) {
  // Polynomials given in t, sampled without noise over a range far from t = 0 and fitted in the
  // centred basis at their degree; the conversion must give the coefficients back. A coefficient
  // is compared in units of its effect at the far end of the range: its error times t_far^j
  // within 1e-9 of the largest term there (double rounding, not REAL rounding, which would be
  // 6e-8 at best).
  const struct {
    const char* what;
    int degree;
    std::array<double, 4> q;
    double first, last, step;  // Angstrom
    bool with_uncertainties;
  } cases[] = {
      {"a level", 0, {89.5, 0.0, 0.0, 0.0}, 6500.0, 6700.0, 1.5, false},
      {"the SDSS slope at H-alpha", 1, {384.0, -44.7, 0.0, 0.0}, 6500.0, 6700.0, 1.5, true},
      {"a parabola", 2, {5000.0, -1500.0, 115.0, 0.0}, 6400.0, 6700.0, 1.0, false},
      {"a cubic around H-alpha", 3, {-9.0e4, 4.2e4, -6.5e3, 335.0}, 6400.0, 6700.0, 0.25, true},
      {"a cubic in the near infrared", 3, {1.0, -0.2, 0.03, -0.001}, 20000.0, 24000.0, 5.0, false},
      {"a cubic in the ultraviolet", 3, {2.0, 3.0, -4.0, 5.0}, 1200.0, 1300.0, 0.1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FitSamples samples;
    for (double w = c.first; w <= c.last; w += c.step) {
      samples.wavelengths.push_back(w);
      samples.fluxes.push_back(cubic_in_t(c.q, w));
      // Uncertainties that vary across the range: weights must not matter for exact data.
      if (c.with_uncertainties) samples.uncertainties.push_back(1.0 + 0.5 * std::sin(w));
    }
    const std::optional<CentredPolynomial> p = least_squares_polynomial(samples, all(samples), c.degree);
    ASSERT_TRUE(p);
    const std::array<double, 4> back = coefficients_in_t(*p);
    const double t_far = c.last * t_per_angstrom;
    double largest_term = 0.0;
    for (int j = 0; j < 4; ++j) largest_term = std::max(largest_term, std::fabs(c.q[j]) * std::pow(t_far, j));
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(back[j] * std::pow(t_far, j), c.q[j] * std::pow(t_far, j), 1e-9 * largest_term) << "C" << j;
    }
  }
}

TEST(ContinuumFit, WeightsAreOneOverSigmaSquared) {
  // Degree 0 is the mean, weighted by 1 / sigma^2 where the samples have uncertainties:
  // (10/0.1^2 + 20/0.2^2 + 40/1^2) / (1/0.1^2 + 1/0.2^2 + 1/1^2) = 1540 / 126.
  const struct {
    const char* what;
    std::vector<double> uncertainties;
    double mean;
  } cases[] = {
      {"unweighted", {}, 70.0 / 3.0},
      {"weighted", {0.1, 0.2, 1.0}, 1540.0 / 126.0},
  };
  for (const auto& c : cases) {
    const FitSamples samples{{6500.0, 6501.0, 6502.0}, {10.0, 20.0, 40.0}, c.uncertainties};
    const ContinuumFit fit = fit_continuum_in_windows(samples, {{6400.0, 6600.0}}, 0);
    EXPECT_NEAR(fit.polynomial.at(6501.0), c.mean, 1e-12) << c.what;
    EXPECT_EQ(fit.samples_used, 3u) << c.what;
  }
}

TEST(ContinuumFit, WindowsChooseTheSamplesAndSlopeIsPerAngstrom) {
  // A line 2 + 0.01 (lambda - 6500) through the samples in the windows, two of them on a
  // window's end (which belongs to the window), and samples far off it outside the windows, one
  // of them in the gap between two.
  const FitSamples samples{{6490.0, 6500.0, 6505.0, 6510.0, 6550.0, 6590.0, 6600.0, 6610.0},
                           {40.0, 2.0, 2.05, 2.1, 99.0, 2.9, 3.0, -50.0},
                           {}};
  const ContinuumFit fit = fit_continuum_in_windows(samples, {{6495.0, 6510.0}, {6590.0, 6600.0}, {6500.0, 6505.0}}, 1);
  EXPECT_EQ(fit.samples_used, 5u);  // 6500 to 6510, 6590 and 6600; 6500 and 6505 counted once
  EXPECT_NEAR(fit.polynomial.at(6550.0), 2.5, 1e-12);
  EXPECT_NEAR(fit.polynomial.slope_at(6550.0), 0.01, 1e-14);
  EXPECT_NEAR(fit.residual_rms, 0.0, 1e-12);
  EXPECT_EQ(fit.clipping_rounds, 0);
}

// A continuum with curvature under strong absorption and emission lines (depths and heights of
// 25 to 150 noise sigma, widths of 1 to 8 A) and Gaussian noise of sigma 1, every 0.5 A.
struct LinedSpectrum {
  FitSamples samples;
  std::vector<double> continuum;
};

LinedSpectrum lined_spectrum(unsigned seed) {
  struct Line {
    double centre, height, sigma;
  };
  const Line lines[] = {{6430, -40, 3}, {6480, -25, 1.5}, {6520, 60, 2},  {6563, -55, 8},
                        {6610, 150, 2.5}, {6650, -30, 2}, {6680, 35, 1}};
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  LinedSpectrum s;
  for (int i = 0; i <= 600; ++i) {
    const double w = 6400.0 + 0.5 * i;
    const double continuum = 100.0 - 0.05 * (w - 6550.0) + 2e-4 * (w - 6550.0) * (w - 6550.0);
    double flux = continuum + noise(random);
    for (const Line& l : lines) flux += l.height * std::exp(-0.5 * std::pow((w - l.centre) / l.sigma, 2));
    s.samples.wavelengths.push_back(w);
    s.samples.fluxes.push_back(flux);
    s.continuum.push_back(continuum);
  }
  return s;
}

TEST(ContinuumFit, ClippingRecoversTheContinuumUnderStrongLines) {
  // Twenty realisations, fixed seeds. A quadratic fit after clipping lies within 0.6 noise sigma
  // of the true continuum everywhere in each of them (0.05 to 0.38 here), and within 0.2 sigma
  // on average over all (0.1 here); a least-squares fit to every sample misses it by more than
  // 3 sigma somewhere in each (4.7 to 5.0 here).
  double sum_of_errors = 0.0;
  std::size_t count = 0;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const LinedSpectrum s = lined_spectrum(seed);
    const std::optional<CentredPolynomial> plain = least_squares_polynomial(s.samples, all(s.samples), 2);
    ASSERT_TRUE(plain);
    const ContinuumFit fit = fit_continuum_clipped(s.samples, 2);
    double plain_worst = 0.0, worst = 0.0;
    for (std::size_t i = 0; i < s.continuum.size(); ++i) {
      const double w = s.samples.wavelengths[i];
      plain_worst = std::max(plain_worst, std::fabs(plain->at(w) - s.continuum[i]));
      const double error = std::fabs(fit.polynomial.at(w) - s.continuum[i]);
      worst = std::max(worst, error);
      sum_of_errors += error;
      ++count;
    }
    ASSERT_GT(plain_worst, 3.0);  // the fixture defeats a fit without clipping
    EXPECT_LT(worst, 0.6);
    EXPECT_GT(fit.clipping_rounds, 0);
    EXPECT_LT(fit.samples_used, s.continuum.size());
  }
  EXPECT_LT(sum_of_errors / static_cast<double>(count), 0.2);
}

TEST(ContinuumFit, ClippingOnNoiseAloneKeepsNearlyEverySample) {
  // The documented behaviour on noise alone: about 97 % of the samples used and the continuum
  // about 0.07 sigma above the true one (the clipping is harder below than above). 200001
  // samples put the statistical error of both far below the bands tested.
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  FitSamples samples;
  for (int i = 0; i <= 200000; ++i) {
    const double w = 6400.0 + 0.0015 * i;
    samples.wavelengths.push_back(w);
    samples.fluxes.push_back(50.0 + 0.01 * (w - 6400.0) + noise(random));
  }
  const ContinuumFit fit = fit_continuum_clipped(samples, 1);
  const double used = static_cast<double>(fit.samples_used) / static_cast<double>(samples.wavelengths.size());
  EXPECT_GT(used, 0.95);
  EXPECT_LT(used, 0.98);
  for (const double w : {6400.0, 6550.0, 6700.0}) {
    const double above = fit.polynomial.at(w) - (50.0 + 0.01 * (w - 6400.0));
    EXPECT_GT(above, 0.04) << w;
    EXPECT_LT(above, 0.10) << w;
  }
}

TEST(ContinuumFit, SamplesThatCannotGiveTheFitAreRefused) {
  const FitSamples three{{6500.0, 6501.0, 6501.0}, {1.0, 2.0, 3.0}, {}};
  const struct {
    const char* what;
    std::vector<spectra::Window> windows;  // none: clipping
    int degree;
    std::string message;
  } cases[] = {
      {"a window beyond the samples", {{6500.0, 6500.5}, {7000.0, 7100.0}}, 1,
       "--continuum 6500:6500.5,7000:7100: no sample lies in the window 7000:7100 (the samples written cover 6500 "
       "to 6501 A)"},
      {"a slope from one sample", {{6499.0, 6500.5}}, 1,
       "--continuum 6499:6500.5: the windows hold 1 sample; a continuum of degree 1 needs samples at 2 different "
       "wavelengths at least"},
      {"a parabola from two wavelengths", {{6499.0, 6502.0}}, 2,
       "--continuum 6499:6502: the windows hold 3 samples at 2 different wavelengths; a continuum of degree 2 needs "
       "samples at 3 different wavelengths at least"},
      {"a slope from two samples at one wavelength", {{6500.5, 6502.0}}, 1,
       "--continuum 6500.5:6502: the windows hold 2 samples at 1 wavelength; a continuum of degree 1 needs samples "
       "at 2 different wavelengths at least"},
      {"a parabola clipped from two wavelengths", {}, 2,
       "--continuum auto: the spectrum has 3 samples at 2 different wavelengths; a continuum of degree 2 needs "
       "samples at 3 different wavelengths at least"},
  };
  for (const auto& c : cases) {
    try {
      if (c.windows.empty()) {
        fit_continuum_clipped(three, c.degree);
      } else {
        fit_continuum_in_windows(three, c.windows, c.degree);
      }
      ADD_FAILURE() << "accepted: " << c.what;
    } catch (const CommandError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::input) << c.what;
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
}

TEST(ModelContinuum, CoefficientsBeyondSinglePrecisionAreRefused) {
  const CentredPolynomial p{6500.0, 100.0, {1.0, 1e38, 0.0}};  // C1 = 1e38 * 10, C0 = 1e38 * -65 in t
  EXPECT_THROW(model_continuum(p, 1.0f), CommandError);
  const ContinuumCoefficients c = model_continuum(p, 1e10f);  // the same over a large level fits
  EXPECT_FLOAT_EQ(c.C1, static_cast<float>(1e38 / (100.0 * t_per_angstrom) / 1e10));
}

TEST(FittedContinuumLevel, TheFitAtTheMiddleUnlessItIsNoLevel) {
  using Method = ContinuumLevel::Method;
  const std::vector<REAL> fluxes = {0.0f, 0.0f, 700.0f, 0.0f, 0.0f};  // an emission line on nothing
  const struct {
    const char* what;
    double fitted;
    REAL value;
    Method method;
  } cases[] = {
      {"a positive continuum", 35.5, 35.5f, Method::fitted_continuum},
      {"a continuum just above 1/10000 of the largest flux", 0.08, 0.08f, Method::fitted_continuum},
      {"a trace below it", 0.06, 700.0f, Method::largest_absolute_flux},
      {"a negative fit", -3.0, 700.0f, Method::largest_absolute_flux},
      {"beyond single precision", 1e39, 700.0f, Method::largest_absolute_flux},
  };
  for (const auto& c : cases) {
    const ContinuumLevel level = fitted_continuum_level(c.fitted, fluxes);
    EXPECT_EQ(level.value, c.value) << c.what;
    EXPECT_EQ(level.method, c.method) << c.what;
  }
}

}  // namespace
}  // namespace kest::run_folder

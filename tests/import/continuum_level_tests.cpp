// The continuum level of a starting run folder: a sigma-clipped median, tested on synthetic
// spectra with fixed seeds, and the fallbacks for spectra without a positive continuum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "outputs/run_folder/continuum_level.hpp"

namespace kest::run_folder {
namespace {

using Method = ContinuumLevel::Method;

// A continuum with Gaussian noise and Gaussian lines (negative depth for absorptions) every
// `spacing` samples, each `sigma_samples` wide.
std::vector<float> synthetic(unsigned seed, int count, double continuum, double noise, double line_height,
                             int spacing, double sigma_samples) {
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0.0, noise);
  std::vector<float> fluxes;
  for (int i = 0; i < count; ++i) {
    double line = 0.0;
    if (spacing > 0) {
      const double from_centre = (i % spacing) - spacing / 2.0;
      line = line_height * std::exp(-0.5 * from_centre * from_centre / (sigma_samples * sigma_samples));
    }
    fluxes.push_back(static_cast<float>(continuum + line + gauss(random)));
  }
  return fluxes;
}

float plain_median(std::vector<float> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

TEST(ContinuumLevel, NoiseAloneGivesTheContinuumWithinAFewHundredthsOfSigma) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const ContinuumLevel level = continuum_level(synthetic(seed, 200000, 100.0, 1.0, 0.0, 0, 0.0));
    EXPECT_EQ(level.method, Method::clipped_median);
    EXPECT_NEAR(level.value, 100.0, 0.05) << "seed " << seed;
  }
}

TEST(ContinuumLevel, AbsorptionLinesDoNotPullTheLevelDown) {
  // Lines of depth 0.5, sigma 5 samples, on a continuum of 1 with noise 0.01. Every 100 samples
  // (a quarter of the samples more than 2 noise sigma deep) the level stays within 0.15 noise
  // sigma of the continuum, where the plain median falls half a sigma below; every 40 samples
  // (wings everywhere) within one sigma, where the plain median falls about 7 below.
  const struct {
    int spacing;
    double plain_median_below, level_within;
  } cases[] = {{100, 0.005, 0.0015}, {40, 0.05, 0.01}};
  for (const auto& c : cases) {
    for (unsigned seed : {11u, 12u, 13u}) {
      const std::vector<float> fluxes = synthetic(seed, 4000, 1.0, 0.01, -0.5, c.spacing, 5.0);
      ASSERT_LT(plain_median(fluxes), 1.0 - c.plain_median_below);  // the fixture defeats a plain median
      EXPECT_NEAR(continuum_level(fluxes).value, 1.0, c.level_within) << "spacing " << c.spacing << ", seed " << seed;
    }
  }
}

TEST(ContinuumLevel, EmissionLinesDoNotPushTheLevelUp) {
  for (unsigned seed : {21u, 22u, 23u}) {
    const std::vector<float> fluxes = synthetic(seed, 4000, 50.0, 1.0, 100.0, 50, 4.0);
    ASSERT_GT(plain_median(fluxes), 51.0);
    EXPECT_NEAR(continuum_level(fluxes).value, 50.0, 0.4) << "seed " << seed;
  }
}

TEST(ContinuumLevel, FallbacksWithoutPositiveContinuum) {
  const struct {
    const char* what;
    std::vector<float> fluxes;
    float value;
    Method method;
  } cases[] = {
      {"constant", {2.5f, 2.5f, 2.5f, 2.5f}, 2.5f, Method::clipped_median},
      {"emission on a zero continuum", {0, 0, 0, 0, 3.0f, 7.5f, 3.0f, 0, 0, 0, 0}, 7.5f, Method::largest_absolute_flux},
      {"continuum-subtracted, below zero", {-5.0f, -3.0f, -4.0f}, 5.0f, Method::largest_absolute_flux},
      {"a trace of continuum under a line 10^5 times higher", {1e-5f, 1e-5f, 1e-5f, 1.0f, 1e-5f}, 1.0f,
       Method::largest_absolute_flux},
      {"a faint continuum under a line 5000 times higher", {2e-4f, 2e-4f, 2e-4f, 1.0f, 2e-4f}, 2e-4f,
       Method::clipped_median},
      {"zeros", {0.0f, 0.0f}, 1.0f, Method::unit},
      {"a subnormal level would overflow 1 / level", {1e-40f, 1e-40f, 1e-40f}, 1.0f, Method::unit},
  };
  for (const auto& c : cases) {
    const ContinuumLevel level = continuum_level(c.fluxes);
    EXPECT_EQ(level.value, c.value) << c.what;
    EXPECT_EQ(level.method, c.method) << c.what;
  }
}

}  // namespace
}  // namespace kest::run_folder

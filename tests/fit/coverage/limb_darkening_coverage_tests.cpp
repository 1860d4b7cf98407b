// The reported uncertainties of a limb-darkened rotation line (shape D) mean what they say: over
// noise realisations of one line fitted with v sin i, its Gaussian sigma and its limb darkening
// all free, the scatter of each agrees with its mean reported 1-sigma uncertainty. The fits run
// in process (the observation changed in memory), each from a start 10 to 20 % off the truth, on
// one thread: the profiles of 121 samples are too short to gain from more.
#include <gtest/gtest.h>

#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

constexpr int REALISATIONS = 50;
// With 50 realisations the sample standard deviation scatters by about 1/sqrt(2 * 49) = 10 %
// around the true one: 25 % is two and a half times that.
constexpr double AGREEMENT = 0.25;
// Noise on the observed scale: 0.0004 on the model flux scale, against a line 0.4 deep (a
// signal-to-noise ratio of 2500 per sample in the continuum). The limb darkening is then known to
// about 0.03, far enough from its bounds 0 and 1 that they do not cut its scatter.
constexpr double NOISE = 0.04;
// 121 samples 0.1 Angstrom apart around the line, from 6556 to 6568 Angstrom.
constexpr synthetic::Grid AROUND_THE_LINE{6556.0, 0.1, 121};

// v sin i 40 km/s at 6562 Angstrom (a rotational half width of 0.875 Angstrom, nine samples of the
// grid), a Gaussian sigma of 0.2 Angstrom, central optical depth 0.5, limb
// darkening 0.6, on the synthetic case's continuum 0.5 + 0.08 t.
const std::string TRUTH = synthetic::fsm_with("0.5", "0.08", "A D x 40.0 0.2 0.5 0.0 0.0 0.1 x 6562.0 0.6 0.0\r\n");
const std::string START = synthetic::fsm_with("0.55", "0.08", "A D x 46.0 0.23 0.45 0.0 0.0 0.0 x 6562.0 0.5 0.0\r\n");

TEST(LimbDarkeningCoverage, ScatterOfVsiniSigmaAndCoefficientAgreesWithReportedSigma) {
  RunFolder folder;
  synthetic::write_observation(folder, TRUTH, START, 0.0, 0, false, AROUND_THE_LINE);
  const fit::FitRequest request =
      request_of({"--free", "1.TAU", "--free", "1.WIDTH", "--free", "1.WIDTH2", "--free", "1.SHIFT", "--free",
                  "1.EPSILON", "--free", "C0", "--threads", "1"});
  const Realisations fits =
      fit_realisations(read_fit_inputs(folder), folder.read("fsm.txt").value_or(""), request, REALISATIONS, NOISE, 4481);
  for (const char* name : {"1.WIDTH", "1.WIDTH2", "1.EPSILON"}) {
    const Spread s = spread_of(fits, name);
    EXPECT_NEAR(s.scatter / s.mean_sigma, 1.0, AGREEMENT) << name << ": scatter " << s.scatter << ", mean sigma "
                                                          << s.mean_sigma;
  }
}

}  // namespace
}  // namespace kest::testing

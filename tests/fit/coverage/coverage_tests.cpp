// The reported uncertainties mean what they say: over 50 noise realisations of the synthetic
// case, the scatter of each fitted parameter agrees with its mean reported 1-sigma uncertainty
// within 25 %. The fits run in process (the observation changed in memory), each from the start
// 10 to 30 % off the truth, so every fit must also find its way to its minimum.
#include <gtest/gtest.h>

#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

constexpr int REALISATIONS = 50;
// With 50 realisations the sample standard deviation scatters by about 1/sqrt(2 * 49) = 10 %
// around the true one: 25 % is two and a half times that.
constexpr double AGREEMENT = 0.25;
// Noise on the observed scale: 0.002 on the model flux scale.
constexpr double NOISE = 0.2;

TEST(Coverage, ScatterOfFittedValuesAgreesWithReportedSigma) {
  RunFolder folder;
  synthetic::write_observation(folder, 0.0, 0, false);
  std::vector<std::string> arguments = synthetic::free_all();
  arguments.insert(arguments.end(), {"--threads", "2"});
  const Realisations fits = fit_realisations(read_fit_inputs(folder), folder.read("fsm.txt").value_or(""),
                                             request_of(arguments), REALISATIONS, NOISE, 424242);
  for (const auto& parameter : fits.fitted) {
    const std::string& name = parameter.first;
    const Spread s = spread_of(fits, name);
    EXPECT_NEAR(s.scatter / s.mean_sigma, 1.0, AGREEMENT) << name << ": scatter " << s.scatter << ", mean sigma "
                                                          << s.mean_sigma;
  }
}

}  // namespace
}  // namespace kest::testing

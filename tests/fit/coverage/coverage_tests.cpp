// The reported uncertainties mean what they say: over 50 noise realisations of the synthetic
// case, the scatter of each fitted parameter agrees with its mean reported 1-sigma uncertainty
// within 25 %. The fits run in process (the observation changed in memory), each from the start
// 10 to 30 % off the truth, so every fit must also find its way to its minimum.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fit/run_fit.hpp"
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
  RunInputs inputs = read_fit_inputs(folder);
  const std::string fsm = folder.read("fsm.txt").value_or("");
  const std::vector<REAL> truth = inputs.spectrum.Y;
  std::vector<std::string> arguments = synthetic::free_all();
  arguments.insert(arguments.end(), {"--threads", "2"});
  const fit::FitRequest request = request_of(arguments);

  std::map<std::string, std::vector<double>> fitted, sigma;
  std::mt19937_64 random(424242);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (int k = 0; k < REALISATIONS; ++k) {
    for (std::size_t i = 0; i < truth.size(); ++i) {
      inputs.spectrum.Y[i] = static_cast<REAL>(static_cast<double>(truth[i]) + NOISE * normal(random));
    }
    const fit::FitResults results = fit::run_fit(inputs, fsm, request);
    ASSERT_TRUE(results.report.converged) << results.report.stop_reason;
    for (const fit::ParameterResult& p : results.report.free) {
      fitted[p.name].push_back(p.fitted);
      sigma[p.name].push_back(p.sigma);
    }
  }
  for (const auto& [name, values] : fitted) {
    double mean = 0, mean_sigma = 0;
    for (int k = 0; k < REALISATIONS; ++k) {
      mean += values[k] / REALISATIONS;
      mean_sigma += sigma[name][k] / REALISATIONS;
    }
    double variance = 0;
    for (const double v : values) variance += (v - mean) * (v - mean) / (REALISATIONS - 1);
    const double scatter = std::sqrt(variance);
    EXPECT_NEAR(scatter / mean_sigma, 1.0, AGREEMENT) << name << ": scatter " << scatter << ", mean sigma "
                                                      << mean_sigma;
  }
}

}  // namespace
}  // namespace kest::testing

// The reported uncertainties mean what they say, over many noise realisations fitted in process
// (the observation changed in memory), each fit from a start off the truth so that every fit must
// also find its way to its minimum:
//
// - the synthetic case (14 parameters on a Voigt, a rotation-Gauss and a Gauss line) without
//   uncertainties in FDftn.txt, where the covariance is scaled by the reduced chi^2, and with
//   them, where it is taken as it stands (so a sigma carried to the model flux scale wrongly, or
//   scaled when it should not be, shows here and nowhere else);
// - a damped line of the exact Voigt shape F (4 parameters), with uncertainties.
//
// Two statistics judge each case. Per parameter, the variance of its fitted values over the
// realisations against its mean reported sigma squared. And all parameters together: the
// Mahalanobis distance of each fit from the truth in its own reported covariance, summed over
// the realisations, which tests the sigmas and the correlations at once and far more tightly
// than any one parameter can.
//
// The bands: n + 1 tests are judged together (n parameters and the joint one), and correct
// uncertainties must fail none of them but with a probability of 1 % in all, so each takes the
// two-sided normal quantile z of 1 %/(n + 1) (Bonferroni): z = 3.38 for 14 parameters, 3.09 for 4.
// - A parameter's sample variance s^2 over K realisations, over its true variance, follows
//   chi^2(K - 1)/(K - 1); the mean reported sigma scatters far less (each sigma by about
//   1/sqrt(2 (m - n)) = 4 % in one realisation, less again in the mean), so s^2/mean(sigma)^2
//   takes that chi^2 band at z (Wilson-Hilferty): for K = 40 and z = 3.38, s/sigma within 0.64
//   to 1.40.
// - With uncertainties, each fit's distance d^T C^-1 d follows chi^2(n), the sum over K
//   realisations chi^2(n K), and its reduced value the band of chi^2(n K) at z: for n K = 560,
//   within 0.81 to 1.21 (the covariance's scale to +-20 %, sigma to +-10 %). Scaled by the
//   reduced chi^2 of each fit, each distance is n F(n, m - n) instead; the mean of the K values
//   of F has the mean nu/(nu - 2) and the variance 2 nu^2 (n + nu - 2) / (n (nu - 2)^2 (nu - 4))/K
//   (nu = m - n), and, being a mean of K values with n K >= 160, lies within z of its standard
//   deviations of its mean.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fit/run_fit.hpp"
#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

constexpr int REALISATIONS = 40;
// The probability that correct uncertainties fail some band of one test.
constexpr double FAMILY_FALSE_ALARM = 0.01;
// Noise on the observed scale: 0.002 on the model flux scale (FPERQ = 0.01).
constexpr double NOISE = 0.2;

// z^T R^-1 z for a symmetric positive definite R (row-major n x n), by Cholesky.
double quadratic_form(const std::vector<double>& R, const std::vector<double>& z) {
  const std::size_t n = z.size();
  std::vector<double> L(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      double s = R[i * n + j];
      for (std::size_t k = 0; k < j; ++k) s -= L[i * n + k] * L[j * n + k];
      L[i * n + j] = i == j ? std::sqrt(s) : s / L[j * n + j];
    }
  }
  // L y = z, then z^T R^-1 z = y^T y.
  std::vector<double> y(n);
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double s = z[i];
    for (std::size_t k = 0; k < i; ++k) s -= L[i * n + k] * y[k];
    y[i] = s / L[i * n + i];
    sum += y[i] * y[i];
  }
  return sum;
}

struct Coverage {
  std::map<std::string, std::vector<double>> fitted, sigma;
  double distance = 0;  // the sum over the realisations of d^T C^-1 d
  std::size_t parameters = 0, degrees_of_freedom = 0;
};

// Fits `truth_Y` plus noise of NOISE (observed scale) in REALISATIONS realisations drawn from
// the seed; `truth` holds the true value of every free parameter.
Coverage coverage_of(RunInputs inputs, const std::string& fsm, const fit::FitRequest& request,
                          const std::vector<REAL>& truth_Y, const std::map<std::string, double>& truth,
                          std::uint64_t seed) {
  Coverage c;
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (int k = 0; k < REALISATIONS; ++k) {
    for (std::size_t i = 0; i < truth_Y.size(); ++i) {
      inputs.spectrum.Y[i] = static_cast<REAL>(static_cast<double>(truth_Y[i]) + NOISE * normal(random));
    }
    const fit::FitResults results = fit::run_fit(inputs, fsm, request);
    const fit::FitReport& r = results.report;
    EXPECT_TRUE(r.converged) << r.stop_reason;
    EXPECT_TRUE(r.covariance_determined);
    std::vector<double> z;
    for (const fit::ParameterResult& p : r.free) {
      c.fitted[p.name].push_back(p.fitted);
      c.sigma[p.name].push_back(p.sigma);
      z.push_back((p.fitted - truth.at(p.name)) / p.sigma);
    }
    c.distance += quadratic_form(r.correlation, z);
    c.parameters = r.free.size();
    c.degrees_of_freedom = r.degrees_of_freedom;
  }
  return c;
}

void expect_coverage(const Coverage& c, bool weighted) {
  const double z = bonferroni_z(FAMILY_FALSE_ALARM, static_cast<int>(c.parameters) + 1);
  const auto [low, high] = reduced_chi2_band(REALISATIONS - 1, z);
  for (const auto& [name, values] : c.fitted) {
    double mean = 0, mean_sigma = 0;
    for (int k = 0; k < REALISATIONS; ++k) {
      mean += values[k] / REALISATIONS;
      mean_sigma += c.sigma.at(name)[k] / REALISATIONS;
    }
    double variance = 0;
    for (const double v : values) variance += (v - mean) * (v - mean) / (REALISATIONS - 1);
    const double ratio = variance / (mean_sigma * mean_sigma);
    EXPECT_GT(ratio, low) << name << ": scatter " << std::sqrt(variance) << ", mean sigma " << mean_sigma;
    EXPECT_LT(ratio, high) << name << ": scatter " << std::sqrt(variance) << ", mean sigma " << mean_sigma;
  }
  const double n = static_cast<double>(c.parameters);
  const double reduced = c.distance / (n * REALISATIONS);
  if (weighted) {
    const auto [joint_low, joint_high] = reduced_chi2_band(n * REALISATIONS, z);
    EXPECT_GT(reduced, joint_low);
    EXPECT_LT(reduced, joint_high);
  } else {
    const double nu = static_cast<double>(c.degrees_of_freedom);
    const double mean = nu / (nu - 2);
    const double variance = 2 * nu * nu * (n + nu - 2) / (n * (nu - 2) * (nu - 2) * (nu - 4)) / REALISATIONS;
    EXPECT_NEAR(reduced, mean, z * std::sqrt(variance));
  }
}

class SyntheticCoverage : public ::testing::TestWithParam<bool> {};

TEST_P(SyntheticCoverage, ScatterAndDistanceAgreeWithTheReportedCovariance) {
  const bool weighted = GetParam();
  // The truth's observation without noise, then the run folder read with or without the
  // uncertainty NOISE in every sample record.
  RunFolder exact;
  synthetic::write_observation(exact, 0.0, 0, false);
  const std::vector<REAL> truth_Y = read_fit_inputs(exact).spectrum.Y;
  RunFolder folder;
  synthetic::write_observation(folder, NOISE, 1, weighted);
  const RunInputs inputs = read_fit_inputs(folder);
  ASSERT_EQ(inputs.spectrum.records_with_uncertainty, weighted ? synthetic::SAMPLES : 0);
  std::vector<std::string> arguments = synthetic::free_all();
  arguments.insert(arguments.end(), {"--threads", "2"});
  const Coverage c = coverage_of(inputs, folder.read("fsm.txt").value_or(""), request_of(arguments), truth_Y,
                                      synthetic::TRUTH, weighted ? 424243 : 424242);
  expect_coverage(c, weighted);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutUncertainties, SyntheticCoverage, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WeightedBySigma" : "Unweighted"; });

TEST(DampedLineCoverage, TheExactVoigtShapesUncertaintiesHold) {
  RunFolder folder;
  const RunInputs exact = damped::observe(folder, 'F', damped::TRUTH, 200, 100, NOISE);
  const std::vector<REAL> truth_Y = exact.spectrum.Y;
  folder.write("fsm.txt", damped::fsm('F', {1.2, 2.5, 3.6, 0.25}));
  const RunInputs inputs = read_fit_inputs(folder);
  const std::map<std::string, double> truth{{"1.TAU", damped::TRUTH.TAU},
                                            {"1.WIDTH", damped::TRUTH.WIDTH},
                                            {"1.WIDTH2", damped::TRUTH.WIDTH2},
                                            {"1.SHIFT", damped::TRUTH.SHIFT}};
  std::vector<std::string> arguments = damped::free_all();
  arguments.insert(arguments.end(), {"--threads", "2"});
  const Coverage c =
      coverage_of(inputs, folder.read("fsm.txt").value_or(""), request_of(arguments), truth_Y, truth, 6563);
  expect_coverage(c, true);
}

}  // namespace
}  // namespace kest::testing

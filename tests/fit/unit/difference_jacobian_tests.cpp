// The finite-difference Jacobian against the analytic derivatives of a Gauss absorption on a
// flat continuum: central differences inside the bounds, one-sided at a bound.
#include <gtest/gtest.h>

#include <cmath>

#include "fit/difference_jacobian.hpp"
#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

constexpr double TAU = 0.5, SIGMA = 1.0, CENTRE = 6563.0, C0 = 1.2;

class Jacobian : public ::testing::Test {
 protected:
  // MODEL = C0 exp(-TAU p), p = exp(-(x - CENTRE)^2/(2 SIGMA^2)), on 320 samples 0.05 apart.
  void fit_to(const std::vector<std::string>& arguments) {
    Inputs in;
    in.fsm = FsmHeader{.C0 = "1.2"}.text() + "A G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6563.0 0.0 0.0\r\n";
    in.spectrum = "320 0 0\r\n";
    for (int i = 0; i < 320; ++i) in.spectrum += std::to_string(6555.0 + 0.05 * i) + " 1.0\r\n";
    in.write_to(folder);
    inputs = read_fit_inputs(folder);
    set = fit::CHECK_PARAMETERS(request_of(arguments), inputs);
    obs.emplace(fit::SELECT_OBSERVATIONS(inputs, {}, set.free.size()));
    evaluator.emplace(inputs, set, 2);
    steps.emplace(inputs, set);
    for (const fit::FreeParameter& p : set.free) x.push_back(p.start);
    centre = evaluator->evaluate(x);
    ASSERT_TRUE(centre.model);
    J.assign(obs->used.size() * x.size(), 0.0);
    ASSERT_TRUE(fit::DIFFERENCE_JACOBIAN(*evaluator, *steps, *obs, x, *centre.model, J));
  }

  // The largest relative difference between column j and the analytic derivative d(x) of the
  // model, relative to the largest |d|.
  template <class Derivative>
  double column_error(std::size_t j, Derivative d) const {
    double worst = 0, largest = 0;
    for (std::size_t k = 0; k < obs->used.size(); ++k) {
      const double wavelength = static_cast<double>(inputs.spectrum.X[obs->used[k]]);
      const double p = std::exp(-std::pow(wavelength - CENTRE, 2) / (2 * SIGMA * SIGMA));
      const double model = C0 * std::exp(-TAU * p);
      const double exact = d(wavelength, p, model);
      worst = std::max(worst, std::fabs(J[k * x.size() + j] - exact));
      largest = std::max(largest, std::fabs(exact));
    }
    return worst / largest;
  }

  RunFolder folder;
  RunInputs inputs;
  fit::ParameterSet set;
  std::optional<fit::Observations> obs;
  std::optional<fit::ModelEvaluator> evaluator;
  std::optional<fit::DifferenceSteps> steps;
  std::vector<double> x, J;
  fit::PointOutcome centre;
};

TEST_F(Jacobian, CentralDifferencesMatchTheAnalyticDerivatives) {
  fit_to({"--free", "1.TAU", "--free", "1.WIDTH", "--free", "1.SHIFT", "--free", "C0"});
  EXPECT_LT(column_error(0, [](double, double p, double m) { return -m * p; }), 1e-4);
  EXPECT_LT(column_error(1, [](double w, double p, double m) {
              return -m * TAU * p * std::pow(w - CENTRE, 2) / std::pow(SIGMA, 3);
            }),
            3e-4);
  EXPECT_LT(column_error(2, [](double w, double p, double m) { return -m * TAU * p * (w - CENTRE) / (SIGMA * SIGMA); }),
            3e-4);
  EXPECT_LT(column_error(3, [](double, double, double m) { return m / C0; }), 3e-5);
}

TEST_F(Jacobian, AtABoundTheDifferenceIsOneSided) {
  // TAU starts on its lower bound, SIGMA on its upper one.
  fit_to({"--free", "1.TAU=0.5:1", "--free", "1.WIDTH=0.5:1"});
  EXPECT_LT(column_error(0, [](double, double p, double m) { return -m * p; }), 2e-2);
  EXPECT_LT(column_error(1, [](double w, double p, double m) {
              return -m * TAU * p * std::pow(w - CENTRE, 2) / std::pow(SIGMA, 3);
            }),
            2e-2);
  // A central difference there would have stepped outside: the one-sided error is much larger
  // than a central one's.
  EXPECT_GT(column_error(0, [](double, double p, double m) { return -m * p; }), 1e-4);
}

}  // namespace
}  // namespace kest::testing

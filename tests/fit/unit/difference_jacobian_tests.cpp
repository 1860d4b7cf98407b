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
    set = fit::check_parameters(request_of(arguments), inputs);
    obs.emplace(fit::select_observations(inputs, {}, set.free.size()));
    evaluator.emplace(inputs, set, 2);
    steps.emplace(inputs, set);
    for (const fit::FreeParameter& p : set.free) x.push_back(p.start);
    centre = evaluator->evaluate(x);
    ASSERT_TRUE(centre.model);
    J.assign(obs->used.size() * x.size(), 0.0);
    ASSERT_TRUE(fit::difference_jacobian(*evaluator, *steps, *obs, x, *centre.model, J));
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

// The Voigt profile is cut to zero below a level, so the model jumps where the cut passes a
// sample. A sample where the profile is zero at the centre and not on one side takes its
// difference from the other side, where the profile is zero too: no jump enters the derivative.
TEST(JacobianAtTheVoigtCut, SamplesWhereTheCutPassesTakeTheOtherSide) {
  RunFolder folder;
  Inputs in;
  in.voigt = "1\r\n0.01 5.0\r\n";
  in.fsm = FsmHeader{}.text() + "A V x 0.8 0.5 0.6 0.0 0.0 0.0 x 6563.0 0.0 0.0\r\n";
  in.spectrum = "1000 0 0\r\n";
  for (int i = 0; i < 1000; ++i) in.spectrum += std::to_string(6500.0 + 0.13 * i) + " 1.0\r\n";
  in.write_to(folder);
  const RunInputs inputs = read_fit_inputs(folder);
  const fit::ParameterSet set = fit::check_parameters(request_of({"--free", "1.WIDTH", "--free", "1.WIDTH2"}), inputs);
  const fit::Observations obs = fit::select_observations(inputs, {}, set.free.size());
  fit::ModelEvaluator evaluator(inputs, set, 2);
  const fit::DifferenceSteps steps(inputs, set);
  const std::vector<double> x{0.8, 0.5};
  const fit::PointOutcome centre = evaluator.evaluate(x);
  ASSERT_TRUE(centre.model);
  std::vector<double> J(obs.used.size() * 2);
  ASSERT_TRUE(fit::difference_jacobian(evaluator, steps, obs, x, *centre.model, J));
  const std::vector<REAL>& CONT = *centre.model->CONT;
  for (std::size_t j = 0; j < 2; ++j) {
    const double h = steps.step(j, x, *centre.model);
    std::size_t crossings = 0;
    for (const double side : {-h, h}) {
      std::vector<double> moved = x;
      moved[j] += side;
      const fit::PointOutcome other = evaluator.evaluate(moved);
      ASSERT_TRUE(other.model);
      for (std::size_t i = 0; i < CONT.size(); ++i) {
        if (centre.model->MODEL[i] != CONT[i] || other.model->MODEL[i] == CONT[i]) continue;
        ++crossings;
        EXPECT_EQ(J[i * 2 + j], 0.0) << set.free[j].name.text() << " at sample " << i;
      }
    }
    EXPECT_GT(crossings, 0u) << set.free[j].name.text();
  }
}

}  // namespace
}  // namespace kest::testing

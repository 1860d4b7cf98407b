// The centred, scaled continuum basis: the map to and from fsm.txt's C0..C3 is the same
// polynomial (checked at wavelengths by direct evaluation), the covariance carried through it
// is the one of the values, and the basis is taken only for free, unbounded C0..Cd.
#include <gtest/gtest.h>

#include <cmath>

#include "fit/continuum_basis.hpp"
#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

fit::ParameterSet continuum_set(int degree, bool bounded_last) {
  fit::ParameterSet set;
  const fit::FitTarget targets[] = {fit::FitTarget::C0, fit::FitTarget::C1, fit::FitTarget::C2, fit::FitTarget::C3};
  // A component parameter first, so that the C's do not start at index 0.
  set.free.push_back(fit::FreeParameter{});
  for (int k = 0; k <= degree; ++k) {
    fit::FreeParameter p;
    p.name = fit::ParameterName{targets[k]};
    if (bounded_last && k == degree) p.bounds = fit::Bounds{-100, 100};
    set.free.push_back(p);
  }
  return set;
}

// Wavelengths from 6500 to 6700, every 10 A.
std::vector<REAL> grid() {
  std::vector<REAL> X;
  for (int i = 0; i <= 20; ++i) X.push_back(6500.0f + 10.0f * static_cast<float>(i));
  return X;
}

std::vector<std::size_t> every(std::size_t n) {
  std::vector<std::size_t> used(n);
  for (std::size_t i = 0; i < n; ++i) used[i] = i;
  return used;
}

TEST(ContinuumBasis, TheMapKeepsThePolynomial) {
  const std::vector<REAL> X = grid();
  fit::ParameterSet set = continuum_set(3, false);
  fit::choose_continuum_basis(set, X, every(X.size()), true);
  ASSERT_TRUE(set.centred.active);
  EXPECT_EQ(set.centred.degree, 3);
  EXPECT_DOUBLE_EQ(set.centred.t_mid, 6600.0 * static_cast<double>(0.001f));
  EXPECT_DOUBLE_EQ(set.centred.t_half, 100.0 * static_cast<double>(0.001f));
  const std::vector<double> values{0.7, 24.634125, -6.6734447, 0.46856055, -0.01};
  const std::vector<double> P = fit::coordinates_of(set, values);
  EXPECT_EQ(P[0], 0.7);  // the component's parameter is not touched
  const std::vector<double> back = fit::values_of(set, P);
  for (std::size_t j = 0; j < values.size(); ++j) EXPECT_NEAR(back[j], values[j], 1e-12 * (1 + std::fabs(values[j])));
  // The continuum at each wavelength: the C's in t and the P's in x agree.
  for (const REAL x : X) {
    const double t = fit::continuum_t(x);
    const double u = (t - set.centred.t_mid) / set.centred.t_half;
    const double in_t = ((values[4] * t + values[3]) * t + values[2]) * t + values[1];
    const double in_x = ((P[4] * u + P[3]) * u + P[2]) * u + P[1];
    EXPECT_NEAR(in_x, in_t, 1e-12) << to_double(x);
  }
  EXPECT_EQ(fit::coordinate_name(set, 3), "P2");
  EXPECT_EQ(fit::coordinate_name(continuum_set(1, false), 1), "C0");
}

TEST(ContinuumBasis, TakenOnlyForFreeUnboundedLeadingCoefficients) {
  const std::vector<REAL> X = grid();
  struct Case {
    int degree;
    bool bounded;
    bool wanted;
    bool active;
  };
  for (const Case& c : {Case{1, false, true, true}, Case{0, false, true, false}, Case{2, true, true, false},
                        Case{2, false, false, false}}) {
    fit::ParameterSet set = continuum_set(c.degree, c.bounded);
    fit::choose_continuum_basis(set, X, every(X.size()), c.wanted);
    EXPECT_EQ(set.centred.active, c.active) << c.degree << c.bounded << c.wanted;
  }
  // C1 free without C0: the powers stay.
  fit::ParameterSet gap = continuum_set(1, false);
  gap.free.erase(gap.free.begin() + 1);
  fit::choose_continuum_basis(gap, X, every(X.size()), true);
  EXPECT_FALSE(gap.centred.active);
  // One sample spans no range.
  fit::ParameterSet single = continuum_set(1, false);
  fit::choose_continuum_basis(single, X, every(1), true);
  EXPECT_FALSE(single.centred.active);
}

// The covariance of the values is D C D^T with D the map's derivatives: checked on the variance
// of the continuum at one wavelength, which either way is the same quantity.
TEST(ContinuumBasis, TheCovarianceOfTheValuesDescribesTheSamePolynomial) {
  const std::vector<REAL> X = grid();
  fit::ParameterSet set = continuum_set(2, false);
  fit::choose_continuum_basis(set, X, every(X.size()), true);
  fit::Covariance in;
  in.determined = true;
  in.sigma = {0.1, 0.002, 0.003, 0.004};
  in.correlation = {1, 0.1, 0.2, 0.0, 0.1, 1, -0.2, 0.3, 0.2, -0.2, 1, 0.1, 0.0, 0.3, 0.1, 1};
  const fit::Covariance out = fit::covariance_in_values(set, in);
  EXPECT_DOUBLE_EQ(out.sigma[0], 0.1);
  const double t = fit::continuum_t(6530.0f);
  const double u = (t - set.centred.t_mid) / set.centred.t_half;
  const std::vector<double> by_P{0, 1, u, u * u}, by_C{0, 1, t, t * t};
  EXPECT_NEAR(fit::propagated_sigma(by_C, out), fit::propagated_sigma(by_P, in), 1e-9);
  // The component's correlation with the level is carried too.
  const std::vector<double> component_and_level{1, 1, u, u * u}, in_C{1, 1, t, t * t};
  EXPECT_NEAR(fit::propagated_sigma(in_C, out), fit::propagated_sigma(component_and_level, in), 1e-9);
}

}  // namespace
}  // namespace kest::testing

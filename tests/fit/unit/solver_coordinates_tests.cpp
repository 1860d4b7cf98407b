// The solver's coordinates: the start maps to the start, the unbounded parameters' columns of the
// start Jacobian become orthonormal, bounded parameters keep their own coordinate, and the
// Jacobian in the solver's coordinates is the chain rule through the map.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fit/solver_coordinates.hpp"

namespace kest::fit {
namespace {

TEST(SolverCoordinates, UnboundedColumnsStartOrthonormalAndTheMapIsTheChainRule) {
  constexpr std::size_t m = 40, n = 4;
  ParameterSet set;
  set.free.resize(n);
  set.free[2].bounds = Bounds{0.0, 10.0};  // keeps its own coordinate
  const std::vector<double> start{0.5, 0.08, 3.0, -0.2};
  // Nearly dependent columns: 1 and t over a narrow range, as the continuum's C0 and C1.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<double> J(m * n);
  for (std::size_t i = 0; i < m; ++i) {
    const double t = 6.54 + 0.045 * static_cast<double>(i) / m;
    J[i * n + 0] = 1.0;
    J[i * n + 1] = t;
    J[i * n + 2] = uniform(random);
    J[i * n + 3] = uniform(random);
  }
  const SolverCoordinates coordinates(set, start, J, m);
  const std::vector<double> y0 = coordinates.start();
  EXPECT_EQ(coordinates.parameters(y0), start);
  EXPECT_EQ(y0[2], start[2]);

  std::vector<double> Jy(m * n);
  coordinates.solver_jacobian(J, Jy);
  for (const std::size_t a : {0u, 1u, 3u}) {
    for (const std::size_t b : {0u, 1u, 3u}) {
      double dot = 0;
      for (std::size_t i = 0; i < m; ++i) dot += Jy[i * n + a] * Jy[i * n + b];
      EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-9) << a << "," << b;
    }
  }
  // For the linear residuals r(y) = J x(y), a unit step of each coordinate changes r by the
  // coordinate's column of the solver's Jacobian.
  for (std::size_t k = 0; k < n; ++k) {
    std::vector<double> y = y0;
    y[k] += 1.0;
    const std::vector<double> x = coordinates.parameters(y);
    for (std::size_t i = 0; i < m; ++i) {
      double change = 0;
      for (std::size_t j = 0; j < n; ++j) change += J[i * n + j] * (x[j] - start[j]);
      EXPECT_NEAR(change, Jy[i * n + k], 1e-9 * (1 + std::fabs(change)));
    }
  }
}

TEST(SolverCoordinates, DependentColumnsOrNoJacobianLeaveTheParametersAsTheyAre) {
  ParameterSet set;
  set.free.resize(2);
  const std::vector<double> start{1.0, 2.0};
  const std::vector<double> dependent{1, 2, 2, 4, 3, 6};
  for (const std::vector<double>& J : {dependent, std::vector<double>()}) {
    const SolverCoordinates coordinates(set, start, J, 3);
    EXPECT_EQ(coordinates.start(), start);
    EXPECT_EQ(coordinates.parameters(std::vector<double>{1.5, 2.5}), (std::vector<double>{1.5, 2.5}));
  }
}

}  // namespace
}  // namespace kest::fit

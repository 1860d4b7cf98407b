// The covariance from the Jacobian: a straight-line fit against its closed form, columns of
// very different scales, and a Jacobian whose columns are dependent.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit/covariance.hpp"

namespace kest::fit {
namespace {

// y = a + b x at x = 0..m-1: (J^T J)^-1 = [[Sxx, -Sx], [-Sx, m]] / (m Sxx - Sx^2).
TEST(Covariance, StraightLineMatchesTheClosedForm) {
  const std::size_t m = 11;
  const double scale = 0.25;
  for (const double b_unit : {1.0, 1e-6, 1e6}) {
    std::vector<double> J;
    double Sx = 0, Sxx = 0;
    for (std::size_t i = 0; i < m; ++i) {
      const double x = static_cast<double>(i);
      J.push_back(1.0);
      J.push_back(x * b_unit);
      Sx += x;
      Sxx += x * x;
    }
    const double det = static_cast<double>(m) * Sxx - Sx * Sx;
    const Covariance c = covariance_of(J, m, 2, scale);
    ASSERT_TRUE(c.determined);
    EXPECT_NEAR(c.sigma[0], std::sqrt(scale * Sxx / det), 1e-12);
    EXPECT_NEAR(c.sigma[1] * b_unit, std::sqrt(scale * static_cast<double>(m) / det), 1e-12);
    const double correlation = -Sx / std::sqrt(static_cast<double>(m) * Sxx);
    EXPECT_NEAR(c.correlation[1], correlation, 1e-12);
    EXPECT_NEAR(c.correlation[2], correlation, 1e-12);
    EXPECT_EQ(c.correlation[0], 1.0);
    EXPECT_EQ(c.correlation[3], 1.0);
  }
}

TEST(Covariance, DependentColumnsOrAnUndefinedScaleLeaveItUndetermined) {
  const std::vector<double> dependent{1, 2, 2, 4, 3, 6, 4, 8};
  const Covariance singular = covariance_of(dependent, 4, 2, 1.0);
  EXPECT_FALSE(singular.determined);
  EXPECT_TRUE(std::isnan(singular.sigma[0]) && std::isnan(singular.sigma[1]));
  const std::vector<double> zero_column{1, 0, 2, 0, 3, 0};
  EXPECT_FALSE(covariance_of(zero_column, 3, 2, 1.0).determined);
  const std::vector<double> fine{1, 0, 0, 1, 1, 1};
  EXPECT_TRUE(covariance_of(fine, 3, 2, 1.0).determined);
  EXPECT_FALSE(covariance_of(fine, 3, 2, std::nan("")).determined);
}

// The null space of a singular J^T J: the combination of columns that gives zero, in the
// columns scaled to unit length, and every column of zeros alone.
TEST(Covariance, ASingularJacobianGivesTheCombinationsThatDoNotAct) {
  // Columns a, b = -2 a, c, and 0: in unit columns b is -a, so (1, 1, 0, 0)/sqrt(2) gives zero.
  const std::vector<double> a{1, 2, 3, 4}, c{1, -1, 2, 0};
  std::vector<double> J;
  for (std::size_t i = 0; i < a.size(); ++i) J.insert(J.end(), {a[i], -2 * a[i], c[i], 0.0});
  const Covariance singular = covariance_of(J, 4, 4, 1.0);
  EXPECT_FALSE(singular.determined);
  ASSERT_EQ(singular.null_space.size(), 2u);
  const std::vector<double> alone{0, 0, 0, 1};
  EXPECT_EQ(singular.null_space[0], alone);
  const std::vector<double>& pair = singular.null_space[1];
  EXPECT_NEAR(pair[0], std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(pair[1], std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(pair[2], 0.0, 1e-12);
  EXPECT_EQ(pair[3], 0.0);
  // Determined: no null space.
  const std::vector<double> fine{1, 0, 0, 1, 1, 1};
  EXPECT_TRUE(covariance_of(fine, 3, 2, 1.0).null_space.empty());
}

}  // namespace
}  // namespace kest::fit

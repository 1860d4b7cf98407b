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

}  // namespace
}  // namespace kest::fit

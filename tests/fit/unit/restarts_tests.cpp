// Restarts: the drawn starts lie inside the bounds (or within 30 % of the magnitude around the
// start), are spread uniformly (tested statistically with a fixed seed) and are the same for
// the same seed; solutions group into distinct minima by chi^2 and by their uncertainties.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fit/restarts.hpp"

namespace kest::fit {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

ParameterSet with_bounds(const std::vector<Bounds>& bounds) {
  ParameterSet set;
  for (const Bounds& b : bounds) {
    FreeParameter p;
    p.bounds = b;
    set.free.push_back(p);
  }
  return set;
}

TEST(DrawStarts, InsideTheBoundsOrWithinThirtyPercentOfTheMagnitude) {
  // Both bounds; none; a lower bound that cuts the range; an upper bound that does not.
  const ParameterSet set = with_bounds({{0.5, 2.0}, {-inf, inf}, {9.0, inf}, {-inf, 100.0}});
  const std::vector<double> start{1.0, -4.0, 10.0, 0.0}, magnitude{1.0, 4.0, 10.0, 2.0};
  const std::vector<std::vector<double>> starts = draw_starts(set, start, magnitude, 4000, 1);
  ASSERT_EQ(starts.size(), 4000u);
  // The ranges the values must fill, and their means and variances if uniform.
  const std::vector<std::pair<double, double>> range{{0.5, 2.0}, {-5.2, -2.8}, {9.0, 13.0}, {-0.6, 0.6}};
  for (std::size_t j = 0; j < range.size(); ++j) {
    double sum = 0, sum_squares = 0, least = inf, most = -inf;
    for (const std::vector<double>& x : starts) {
      sum += x[j];
      sum_squares += x[j] * x[j];
      least = std::min(least, x[j]);
      most = std::max(most, x[j]);
    }
    const auto [lo, hi] = range[j];
    const double n = static_cast<double>(starts.size());
    const double mean = sum / n, variance = sum_squares / n - mean * mean;
    const double width = hi - lo;
    EXPECT_GE(least, lo) << j;
    EXPECT_LE(most, hi) << j;
    // Uniform on [lo, hi]: mean (lo + hi)/2 with a standard error of width/sqrt(12 n), and
    // variance width^2/12 with a standard error of width^2/sqrt(180 n); four standard errors.
    EXPECT_NEAR(mean, (lo + hi) / 2, 4 * width / std::sqrt(12 * n)) << j;
    EXPECT_NEAR(variance, width * width / 12, 4 * width * width / std::sqrt(180 * n)) << j;
    // The range is filled: the extremes of 4000 uniform draws lie within 0.5 % of the ends.
    EXPECT_LT(least - lo, 0.005 * width) << j;
    EXPECT_LT(hi - most, 0.005 * width) << j;
  }
}

TEST(DrawStarts, TheSameSeedTheSameStarts) {
  const ParameterSet set = with_bounds({{0.0, 1.0}, {-inf, inf}});
  const std::vector<double> start{0.5, 3.0}, magnitude{0.5, 3.0};
  EXPECT_EQ(draw_starts(set, start, magnitude, 5, 42), draw_starts(set, start, magnitude, 5, 42));
  EXPECT_NE(draw_starts(set, start, magnitude, 5, 42), draw_starts(set, start, magnitude, 5, 43));
  // The first starts of more draws are the starts of fewer.
  const std::vector<std::vector<double>> more = draw_starts(set, start, magnitude, 8, 42);
  EXPECT_EQ(std::vector<std::vector<double>>(more.begin(), more.begin() + 5), draw_starts(set, start, magnitude, 5, 42));
}

struct GroupCase {
  const char* name;
  std::vector<Solution> solutions;
  double chi2_unit;
  std::vector<std::size_t> minima;
};

void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.name; }

class GroupMinima : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupMinima, ApartByMoreThanTheUncertainties) {
  const GroupCase& c = GetParam();
  const std::vector<double> tolerance{0.01, 0.01};
  EXPECT_EQ(group_minima(c.solutions, c.chi2_unit, tolerance), c.minima);
}

INSTANTIATE_TEST_SUITE_P(
    Solutions, GroupMinima,
    ::testing::Values(
        GroupCase{"WithinSigmaAndOneInChi2", {{{1.0, 5.0}, 100.5, {0.1, 0.2}}, {{1.05, 5.1}, 100.0, {0.1, 0.2}}}, 1.0,
                  {0, 0}},
        GroupCase{"Chi2ApartByMoreThanOne", {{{1.0, 5.0}, 101.5, {0.1, 0.2}}, {{1.0, 5.0}, 100.0, {0.1, 0.2}}}, 1.0,
                  {1, 0}},
        // Unweighted: chi^2 in units of the reduced chi^2.
        GroupCase{"Chi2WithinTheReducedChi2", {{{1.0, 5.0}, 0.0105, {0.1, 0.2}}, {{1.0, 5.0}, 0.0100, {0.1, 0.2}}}, 0.001,
                  {0, 0}},
        GroupCase{"AParameterApartByMoreThanItsSigma",
                  {{{1.0, 5.0}, 100.0, {0.1, 0.2}}, {{1.0, 5.3}, 100.2, {0.1, 0.2}}, {{1.0, 5.1}, 100.1, {0.1, 0.2}}},
                  1.0,
                  {0, 1, 0}},
        GroupCase{"TheLargerSigmaOfTheTwo", {{{1.0, 5.0}, 100.0, {0.1, 0.05}}, {{1.0, 5.3}, 100.2, {0.1, 0.4}}}, 1.0,
                  {0, 0}},
        GroupCase{"UndeterminedSigmaTakesTheTolerance",
                  {{{1.0, 5.0}, 100.0, {nan, nan}}, {{1.0, 5.005}, 100.0, {nan, nan}}, {{1.0, 5.05}, 100.0, {nan, nan}}},
                  1.0,
                  {0, 0, 1}},
        // Numbered by chi^2: the lowest minimum is 0 whatever the order of the starts.
        GroupCase{"NumberedByChi2",
                  {{{2.0, 5.0}, 120.0, {0.1, 0.1}}, {{1.0, 5.0}, 110.0, {0.1, 0.1}}, {{3.0, 5.0}, 100.0, {0.1, 0.1}}},
                  1.0,
                  {2, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kest::fit

// The composite Simpson rule: its weights, the order in which it visits the nodes, and its
// exactness for cubics.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/profiles/simpson_rule.hpp"

namespace kest::profiles {
namespace {

TEST(ProfilesSimpson, WeightsRunOneFourTwoFourOne) {
  const SimpsonNodes<200> nodes(T_LO, T_HI);
  constexpr std::int32_t M = 400;
  struct Case {
    std::int32_t node;
    double weight;
  };
  for (const Case c : {Case{0, 1}, Case{1, 4}, Case{2, 2}, Case{3, 4}, Case{200, 2}, Case{M - 2, 2},
                       Case{M - 1, 4}, Case{M, 1}}) {
    const double result =
        simpson_rule(nodes, [&](std::int32_t i) { return i == c.node ? 1.0 : 0.0; });
    EXPECT_DOUBLE_EQ(result / (nodes.step / 3.0), c.weight) << "node " << c.node;
  }
}

TEST(ProfilesSimpson, UpperEndFirstThenLowerEndThenInteriorInOrder) {
  const SimpsonNodes<3> nodes(-1.0, 2.0);
  std::vector<std::int32_t> visited;
  simpson_rule(nodes, [&](std::int32_t i) {
    visited.push_back(i);
    return 0.0;
  });
  EXPECT_EQ(visited, (std::vector<std::int32_t>{6, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(nodes.t[0], -1.0);
  EXPECT_EQ(nodes.t[6], 2.0);
  EXPECT_EQ(nodes.t[3], 0.5);
}

template <std::int32_t N>
void expect_cubic_integrated_exactly() {
  const SimpsonNodes<N> nodes(T_LO, T_HI);
  const auto cubic = [](double t) { return 5.0 + t - 2.0 * t * t + 3.0 * t * t * t; };
  const auto antiderivative = [](double t) {
    return 5.0 * t + t * t / 2.0 - 2.0 * t * t * t / 3.0 + 3.0 * t * t * t * t / 4.0;
  };
  const double exact = antiderivative(T_HI) - antiderivative(T_LO);
  const double result = simpson_rule(
      nodes, [&](std::int32_t i) { return cubic(nodes.t[static_cast<std::size_t>(i)]); });
  EXPECT_NEAR(result, exact, 1e-13 * std::fabs(exact)) << "N = " << N;
}

TEST(ProfilesSimpson, IntegratesACubicExactlyAtEveryRuleSize) {
  expect_cubic_integrated_exactly<1>();
  expect_cubic_integrated_exactly<200>();
  expect_cubic_integrated_exactly<800>();
  expect_cubic_integrated_exactly<1000>();
}

}  // namespace
}  // namespace kest::profiles

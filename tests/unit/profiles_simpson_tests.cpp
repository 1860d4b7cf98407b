// The composite Simpson rule: its weights, the order in which it visits the nodes, and its
// exactness for cubics.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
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

// The rule over any live nodes against the sum written node by node: the same terms in the same
// order give the same bits, wherever the live nodes start and end relative to the rule's blocks
// of values. The values span many magnitudes, so that any other order rounds differently.
TEST(ProfilesSimpson, LiveNodesSumNodeByNodeInOrderBitForBit) {
  constexpr std::int32_t N = 200;
  constexpr std::int32_t M = 2 * N;
  const SimpsonNodes<N> nodes(T_LO, T_HI);
  std::mt19937 random(20261213u);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-40, 10);
  std::vector<double> f(M + 1);
  for (double& v : f) v = std::ldexp(mantissa(random), exponent(random));
  const auto integrand = [&](std::int32_t i) { return f[static_cast<std::size_t>(i)]; };
  const auto node_by_node = [&](LiveNodes live) {
    double S = f[M] + f[0];
    for (std::int32_t i = live.first; i <= live.last; ++i) {
      S = S + (i % 2 == 1 ? 4.0 : 2.0) * f[static_cast<std::size_t>(i)];
    }
    if (live.first > 1 || live.last < M - 1) S = S + 0.0;
    return S * nodes.step * (1.0 / 3.0);
  };
  const std::int32_t block = simpson_block;
  const LiveNodes cases[] = {
      {1, M - 1},           {2, M - 1},          {1, 1},
      {2, 2},               {5, 4},              {7, 7 + block - 1},
      {8, 8 + block},       {9, 9 + block},      {10, 10 + 2 * block + 1},
      {3, 3 + block - 2},   {M - 1, M - 1},      {M - block - 2, M - 1},
      {100, 100 + 3 * block}, {2, M - 2},
  };
  for (const LiveNodes live : cases) {
    EXPECT_EQ(simpson_rule(nodes, integrand, live), node_by_node(live)) << live.first << ".." << live.last;
  }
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

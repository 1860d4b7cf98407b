#pragma once
// The Simpson rule with the integrand's node values computed on every core, for the integrals
// that are computed one at a time (the half-width solvers' steps), where no per-sample loop
// spreads the work. The values are computed in the order the rule takes them (the upper end,
// the lower end, then the live interior nodes) through FOR_EACH_SAMPLE, so a fault or an
// exception is the first one in that order, and summed in the rule's order on the calling
// thread: the same bits as SIMPSON_RULE.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/profiles/sample_loop.hpp"
#include "engine/profiles/simpson_rule.hpp"

namespace kest::profiles {

template <std::int32_t N, class NodeIntegrand>
double SIMPSON_RULE_ACROSS_CORES(const SimpsonNodes<N>& nodes, NodeIntegrand&& f,
                                 LiveNodes live = {1, SimpsonNodes<N>::intervals - 1}) {
  constexpr std::int32_t M = SimpsonNodes<N>::intervals;
  // Item 0 is the upper end, item 1 the lower end, item 2 + j the interior node first + j.
  const auto node_of = [&](std::size_t item) {
    return item == 0 ? M : item == 1 ? 0 : live.first + static_cast<std::int32_t>(item - 2);
  };
  const std::size_t interior = live.last >= live.first ? static_cast<std::size_t>(live.last - live.first + 1) : 0;
  std::array<double, M + 1> value;
  FOR_EACH_SAMPLE(2 + interior, [&](std::size_t item) { value[item] = f(node_of(item)); });
  double S = value[0] + value[1];
  for (std::size_t item = 2; item < 2 + interior; ++item) {
    S = S + (node_of(item) % 2 == 1 ? 4.0 : 2.0) * value[item];
  }
  if (live.first > 1 || live.last < M - 1) S = S + 0.0;
  return S * nodes.step * ONE_THIRD;
}

}  // namespace kest::profiles

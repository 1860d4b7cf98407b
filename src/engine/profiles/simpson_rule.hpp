#pragma once
// The composite Simpson rule shared by every profile integral, over a fixed table of nodes.
// The integrand is asked for its value at a node index, so that whatever a node needs that does
// not depend on the sample (its tangent, its cosine) is worked out once per table.
#include <array>
#include <cstdint>

#include "engine/constants.hpp"

namespace kest::profiles {

// The nodes of a rule of M = 2N intervals over [T1, T2]: node 0 is T1, node M is T2, and node
// i in between is T1 + i*h with h = (T2 - T1)/M, computed from i (never accumulated).
template <std::int32_t N>
struct SimpsonNodes {
  static_assert(N >= 1);
  static constexpr std::int32_t intervals = 2 * N;
  double step;
  std::array<double, intervals + 1> t;

  SimpsonNodes(double T1, double T2) : step((T2 - T1) / to_double(intervals)) {
    t[0] = T1;
    for (std::int32_t i = 1; i < intervals; ++i) t[i] = T1 + to_double(i) * step;
    t[intervals] = T2;
  }
};

// S = f(T2) + f(T1) (upper end first), then the interior nodes in order with weights
// 4, 2, 4, ..., 2, 4; the result is S*h*ONE_THIRD.
// f(i) is the integrand at node i.
template <std::int32_t N, class NodeIntegrand>
double SIMPSON_RULE(const SimpsonNodes<N>& nodes, NodeIntegrand&& f) {
  constexpr std::int32_t M = SimpsonNodes<N>::intervals;
  double S = f(M) + f(0);
  double w = 4.0;
  for (std::int32_t i = 1; i <= M - 1; ++i) {
    S = S + w * f(i);
    w = 6.0 - w;
  }
  return S * nodes.step * ONE_THIRD;
}

}  // namespace kest::profiles

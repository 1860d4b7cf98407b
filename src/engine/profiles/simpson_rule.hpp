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

// The interior nodes [first, last] (1 <= first, last <= M - 1) outside which an integrand is
// known to be exactly +0. An empty range has first > last.
struct LiveNodes {
  std::int32_t first;
  std::int32_t last;
};

// The interior nodes are taken in blocks of at most this many (even, so that after an even first
// node every block starts at an odd one): the values of a block first, then their terms. The
// integrand's library calls then keep no partial sum waiting across them, and the sum is the
// same, term by term and in the same order.
inline constexpr std::int32_t simpson_block = 64;

// S = f(T2) + f(T1) (upper end first), then the interior nodes in order with weights
// 4, 2, 4, ..., 2, 4; the result is S*h*one_third. end(i) is the integrand at the end nodes 0
// and M, f(i) at the interior nodes (an integrand with work of its own at the ends, such as a
// test for the limits, leaves it out of the interior nodes' values).
//
// With live nodes given, the interior terms outside them, each +0, are left out: adding +0 to a
// sum changes it only from -0 to +0, so one +0 is added at the end when any was left out. The
// result is the same bit for bit.
template <std::int32_t N, class EndIntegrand, class NodeIntegrand>
double simpson_rule(const SimpsonNodes<N>& nodes, EndIntegrand&& end, NodeIntegrand&& f, LiveNodes live) {
  constexpr std::int32_t M = SimpsonNodes<N>::intervals;
  const double upper = end(M);  // the upper end first
  double S = upper + end(0);
  // The interior nodes in order, odd ones weighted 4 and even ones 2: an even first node alone,
  // then blocks that start at odd nodes, their terms in pairs (odd, even) and an odd last one
  // alone. The same sums in the same order as one node at a time, without a test of the weight
  // at every node.
  double value[simpson_block];
  std::int32_t i = live.first;
  if (i <= live.last && i % 2 == 0) S = S + 2.0 * f(i++);
  while (i <= live.last) {
    const std::int32_t count = live.last - i + 1 < simpson_block ? live.last - i + 1 : simpson_block;
    for (std::int32_t j = 0; j < count; ++j) value[j] = f(i + j);
    std::int32_t j = 0;
    for (; j + 1 < count; j += 2) {
      S = S + 4.0 * value[j];
      S = S + 2.0 * value[j + 1];
    }
    if (j < count) S = S + 4.0 * value[j];
    i += count;
  }
  if (live.first > 1 || live.last < M - 1) S = S + 0.0;
  return S * nodes.step * one_third;
}

// The rule with one integrand at every node.
template <std::int32_t N, class NodeIntegrand>
double simpson_rule(const SimpsonNodes<N>& nodes, NodeIntegrand&& f,
                    LiveNodes live = {1, SimpsonNodes<N>::intervals - 1}) {
  return simpson_rule(nodes, f, f, live);
}

// The first index in [lo, hi] at which a predicate that is false, then true, over the range is
// true; hi + 1 when it is nowhere true.
template <class Predicate>
std::int32_t first_true(std::int32_t lo, std::int32_t hi, Predicate&& holds) {
  std::int32_t end = hi + 1;
  while (lo < end) {
    const std::int32_t mid = lo + (end - lo) / 2;
    if (holds(mid)) {
      end = mid;
    } else {
      lo = mid + 1;
    }
  }
  return end;
}

}  // namespace kest::profiles

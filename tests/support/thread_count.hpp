#pragma once
// The OpenMP thread count of the per-sample loops, set for a stretch of a test.
#include <omp.h>

#include <utility>

namespace kest::testing {

// Sets the thread count while it lives; restores the previous count after.
struct ThreadCount {
  explicit ThreadCount(int n) : before(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~ThreadCount() { omp_set_num_threads(before); }
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;
  int before;
};

// compute() with the thread count set to n.
template <class Compute>
auto on_threads(int n, Compute&& compute) {
  const ThreadCount threads(n);
  return std::forward<Compute>(compute)();
}

}  // namespace kest::testing

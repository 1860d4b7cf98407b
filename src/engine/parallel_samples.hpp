#pragma once
// Per-sample loops spread over the threads of OpenMP: the profiles' samples. Each sample's value
// depends on that sample alone and is computed by the same arithmetic on whichever thread, so
// every value is the same for any thread count.
//
// A floating-point fault must be the one the sequential order gives: the first sample's in
// order, never whichever thread met its own first. So the threads compute with the traps held
// and note each sample that raised a fault flag; the samples from the first such one on are then
// computed again, in order, on the calling thread under its own floating-point environment,
// where the fault traps (main10) or raises its flag (a caller without traps), exactly as in a
// sequential loop.
#include <omp.h>

#include <atomic>
#include <cfenv>
#include <cstddef>
#include <cstdint>

#include "engine/fp_faults.hpp"

namespace kest {

// The threads a per-sample loop runs on; 0: OpenMP's default (OMP_NUM_THREADS, else one per
// core). A value of the caller's, handed down: nothing in the process is set.
struct SampleThreads {
  int count = 0;
};

// Samples a thread takes at a time. The cost of a sample varies (a wing sample may need no
// library call at all), so threads take small chunks as they go: a faster core takes more.
inline constexpr std::int64_t samples_per_chunk = 16;

// Computes compute(j) for every sample j in [0, count) on the threads, with the traps held, and
// returns the first sample in order that raised a fault flag (count when none did). Samples
// after that one may be left uncomputed. compute must not throw.
template <class ComputeSample>
std::size_t first_faulting_sample(std::size_t count, SampleThreads threads, ComputeSample&& compute) {
  const auto n = static_cast<std::int64_t>(count);
  std::atomic<std::int64_t> first_bad{n};
  const int team = threads.count > 0 ? threads.count : omp_get_max_threads();
#pragma omp parallel num_threads(team)
  {
    std::fenv_t caller;
    std::feholdexcept(&caller);
#pragma omp for schedule(dynamic, samples_per_chunk)
    for (std::int64_t j = 0; j < n; ++j) {
      if (j > first_bad.load(std::memory_order_relaxed)) continue;  // computed again anyway
      compute(static_cast<std::size_t>(j));
      // The flags are clear before each sample: raised ones are cleared after the sample that
      // raised them.
      if (std::fetestexcept(fault_flags) != 0) {
        std::feclearexcept(fault_flags);
        std::int64_t seen = first_bad.load(std::memory_order_relaxed);
        while (j < seen && !first_bad.compare_exchange_weak(seen, j, std::memory_order_relaxed)) {
        }
      }
    }
    std::fesetenv(&caller);
  }
  return static_cast<std::size_t>(first_bad.load());
}

// compute(j) for every sample, with the sequential order's faults: computed on the threads,
// then from the first faulting sample on again in order on the calling thread.
template <class ComputeSample>
void for_each_sample(std::size_t count, SampleThreads threads, ComputeSample&& compute) {
  for (std::size_t j = first_faulting_sample(count, threads, compute); j < count; ++j) compute(j);
}

}  // namespace kest

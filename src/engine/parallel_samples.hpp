#pragma once
// Per-sample loops spread over the threads of OpenMP (the count follows OMP_NUM_THREADS, every
// core by default): the profiles' samples. Each sample's value
// depends on that sample alone and is computed by the same arithmetic on whichever thread, so
// every value is the same for any thread count.
//
// A floating-point fault or an exception must be the one the sequential order gives: the first
// sample's in order, never whichever thread met its own first. So the threads compute with the
// traps held and note each sample that raised a fault flag or threw; the samples from the first
// such one on are then computed again, in order, on the calling thread under its own
// floating-point environment, where the fault traps (main10), raises its flag (a caller without
// traps) or the exception leaves, exactly as in a sequential loop.
#include <atomic>
#include <cfenv>
#include <cstddef>
#include <cstdint>

#include "engine/fp_faults.hpp"

namespace kest {

// Samples a thread takes at a time. The cost of a sample varies (a wing sample may need no
// library call at all), so threads take small chunks as they go: a faster core takes more.
inline constexpr std::int64_t SAMPLES_PER_CHUNK = 16;

// Computes compute(j) for every sample j in [0, count) on the threads, with the traps held, and
// returns the first sample in order that raised a fault flag or threw (count when none did).
// Samples after that one may be left uncomputed.
template <class ComputeSample>
std::size_t FIRST_FAULTING_SAMPLE(std::size_t count, ComputeSample&& compute) {
  const auto n = static_cast<std::int64_t>(count);
  std::atomic<std::int64_t> first_bad{n};
#pragma omp parallel
  {
    std::fenv_t caller;
    std::feholdexcept(&caller);
#pragma omp for schedule(dynamic, SAMPLES_PER_CHUNK)
    for (std::int64_t j = 0; j < n; ++j) {
      if (j > first_bad.load(std::memory_order_relaxed)) continue;  // computed again anyway
      bool threw = false;
      try {
        compute(static_cast<std::size_t>(j));
      } catch (...) {
        threw = true;
      }
      // The flags are clear before each sample: raised ones are cleared after the sample that
      // raised them.
      if (threw || std::fetestexcept(FAULT_FLAGS) != 0) {
        std::feclearexcept(FAULT_FLAGS);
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
void FOR_EACH_SAMPLE(std::size_t count, ComputeSample&& compute) {
  for (std::size_t j = FIRST_FAULTING_SAMPLE(count, compute); j < count; ++j) compute(j);
}

}  // namespace kest

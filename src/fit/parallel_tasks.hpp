#pragma once
// Independent tasks spread over the threads of OpenMP. Each task runs on one thread from its
// start to its end, so a task that watches the floating-point flags of its thread (FaultWatch)
// sees its own faults only. A task that computes a profile inside runs it on its own thread
// (the profile's per-sample loop is nested, and OpenMP runs a nested loop on one thread).
#include <cstddef>
#include <functional>

namespace kest::fit {

// The threads to use: `asked`, or OpenMP's count (OMP_NUM_THREADS, else one per core) when
// asked is 0.
unsigned threads_to_use(unsigned asked);

// Runs task(k) for every k in [0, count) on up to `threads` threads, the calling one included.
// An exception thrown by a task is thrown again here once every task has ended.
void run_parallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task);

}  // namespace kest::fit

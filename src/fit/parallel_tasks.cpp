/*
 * Runs independent indexed tasks on an OpenMP team and throws the first exception a task raised
 * once every task has ended.
 */
#include "fit/parallel_tasks.hpp"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>

namespace kest::fit {

unsigned threads_to_use(unsigned asked) {
  if (asked != 0) return asked;
  // omp_get_max_threads is clamped to at least one thread.
  return static_cast<unsigned>(std::max(1, omp_get_max_threads()));
}

void run_parallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task) {
  std::exception_ptr first_error;
  std::mutex error_lock;
  const auto n = static_cast<std::int64_t>(count);
#pragma omp parallel for num_threads(static_cast<int>(std::max(1u, threads))) schedule(dynamic, 1)
  // Chunks of one hand out tasks one at a time; an exception cannot leave an OpenMP loop, so each
  // is caught, and only the first one stored under the lock is kept.
  for (std::int64_t k = 0; k < n; ++k) {
    try {
      task(static_cast<std::size_t>(k));
    } catch (...) {
      const std::lock_guard<std::mutex> hold(error_lock);
      if (!first_error) first_error = std::current_exception();
    }
  }
  if (first_error) std::rethrow_exception(first_error);
}

}  // namespace kest::fit

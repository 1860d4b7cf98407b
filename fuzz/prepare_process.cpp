#include <omp.h>

#include "engine/parallel_samples.hpp"
#include "fuzz_targets.hpp"
#include "run_allocations.hpp"

namespace kest::fuzz {

void prepare_process() {
  install_allocation_hooks();
  omp_set_num_threads(1);
  // The runtime's first parallel loop sets up what it keeps for later ones: here, not inside a
  // run whose left-over blocks are freed after a trap.
  for_each_sample(1, SampleThreads{1}, [](std::size_t) {});
}

}  // namespace kest::fuzz

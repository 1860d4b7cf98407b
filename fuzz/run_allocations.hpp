#pragma once
// The heap blocks that a run allocates and has not freed, found through the sanitizers'
// allocation hooks. A run ended by a floating-point trap leaves its frames without their
// destructors (fp_trap_resume.hpp); free_left_over() frees the blocks they held, as the
// destructors would have, so that such a run neither leaks (a finding of the leak checker) nor
// makes the process grow from input to input.
//
// Only allocations of the thread that created the RunAllocations count, and the run must not
// hand blocks to other threads (the targets run OpenMP with one thread). Without AddressSanitizer
// (the ordinary build's replay of stored inputs) nothing is tracked: a trapped run's few blocks
// then stay allocated until the replay ends.
namespace kest::fuzz {

// Installs the hooks. Once per process, before other threads start (prepare_process).
void install_allocation_hooks();

class RunAllocations {
 public:
  // Tracking starts, with no block known.
  RunAllocations();
  // Tracking stops; blocks still known are forgotten (a run that returned keeps nothing the
  // leak checker would not see).
  ~RunAllocations();
  RunAllocations(const RunAllocations&) = delete;
  RunAllocations& operator=(const RunAllocations&) = delete;

  // Frees every block allocated since tracking started and not freed since. All of them come
  // from operator new: the run's containers and strings (a C library block such as a directory
  // stream lives only between two system calls, never across a trap).
  void free_left_over();
};

}  // namespace kest::fuzz

#pragma once
// Surviving the run's floating-point traps in process. main10's trap handler writes the M-report,
// closes the units and ends the process with exit status 1; the fuzz targets' own build of the
// handler (KEST_FP_TRAP_RESUMES, see CMakeLists.txt) jumps back here instead after the same
// report and closing, so that one process goes on with the next input.
#include <functional>

namespace kest::fuzz {

// Runs `run` and returns true when it returned, false when a floating-point trap ended it. After
// a trap the frames between are left without their destructors having run: the caller frees
// their heap blocks (RunAllocations) and restores the floating-point environment and the signal
// handler of before the run (DISABLE_FP_TRAPS), as the skipped destructors would have.
bool returned_without_fp_trap(const std::function<void()>& run);

}  // namespace kest::fuzz

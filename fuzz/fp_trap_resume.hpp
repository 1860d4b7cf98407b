#pragma once
// Surviving the run's floating-point traps in process. main10's trap handler writes the M-report,
// closes the units and ends the process with exit status 1; a run that the fuzz targets start
// gives the handler resume_after_fp_trap, which jumps back here after the same report and
// closing (and the restoring of the environment and handler of before the run), so that one
// process goes on with the next input.
#include <functional>

namespace kest::fuzz {

// For run_main10: back to the resume point of the run going on in this thread.
[[noreturn]] void resume_after_fp_trap();

// Runs `run` and returns true when it returned, false when a floating-point trap ended it. After
// a trap the frames between are left without their destructors having run: the caller frees
// their heap blocks (RunAllocations).
bool returned_without_fp_trap(const std::function<void()>& run);

}  // namespace kest::fuzz

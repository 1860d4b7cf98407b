#pragma once
// The driver of main10: one run through the fixed phases, in the folder of a record context.
#include "record_io/fp_traps.hpp"
#include "record_io/record_context.hpp"

namespace kest {

// Runs the program once with the context's folder and console, with the floating-point traps
// on while it runs (after_report: what the trap handler does after its report; by default it
// ends the process with exit status 1), and returns the exit status.
int run_main10(RecordContext& context, FpTrapScope::AfterReport after_report = nullptr);

}  // namespace kest

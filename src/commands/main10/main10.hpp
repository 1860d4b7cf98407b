#pragma once
// The driver: one run through the fixed phases over the program-wide state.

namespace kest {

// Runs the program once in the current folder and returns its exit status.
int RUN_MAIN10();

}  // namespace kest

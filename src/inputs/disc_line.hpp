#pragma once
// The tabulated disc line: a piecewise-linear look-up, zero outside the table, added to the
// model before (mode "1") or after (mode "2") the line components.
#include <span>

#include "program_state.hpp"

namespace kest {

// Value of the table at x. DISC_X and DISC_Y hold the NDISC >= 1 entries; the search runs
// linearly from the start on every call.
double DISC_LOOKUP(float x, std::span<const float> DISC_X, std::span<const float> DISC_Y);

// MODEL(i) += DISC_LOOKUP(X(i) - DISC_SHIFT) * DISC_SCALE for every sample.
void ADD_DISC_LINE(ProgramState& s);

}  // namespace kest

#pragma once
// Applying one prepared component record to the model: an absorption multiplies MODEL by
// exp(-TAU * profile), an emission adds AMPL * (1 - exp(-TAU * profile)) (AMPL0 * profile when
// TAU is zero), a kind "S" record evaluates its profile and half width and changes nothing.
#include "program_state.hpp"

namespace kest {

void APPLY_COMPONENT(ProgramState& s);

}  // namespace kest

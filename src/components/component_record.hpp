#pragma once
// Component records of fsm.txt: 13 fields read by one list-directed statement, then prepared.
#include "program_state.hpp"

namespace kest {

// Reads the next record's fields; fields the statement does not reach keep their values.
void READ_COMPONENT_RECORD(int unit, ComponentRecord& r);

// Folds the shape "v" to "V" and converts WIDTH for the shape: R gives the rotational
// half-width WIDTH * WAVE0 / c, G, L and V the Gaussian coefficient 1/(2 WIDTH^2).
void PREPARE_COMPONENT(ComponentRecord& r);

}  // namespace kest

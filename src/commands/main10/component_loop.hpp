#pragma once
// The component loop: reads the records after the header of fsm.txt up to the end of the file,
// counts every record, skips kind "I", leaves at kind "W" and applies every other record.
#include "engine/synthesis.hpp"

namespace kest {

void RUN_COMPONENT_LOOP(Synthesis& synthesis);

}  // namespace kest

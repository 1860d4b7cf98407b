#pragma once
// The component loop: reads the records after the header of fsm.txt up to the end of the file
// and hands each to the run's sequence (engine/component_sequence.hpp), which says what to do
// with it; shows the LINE of every record applied and what the solvers show; writes the reports
// of a refused record and of the faults that stop the run.
#include "engine/component_record.hpp"
#include "engine/synthesis.hpp"
#include "record_io/record_context.hpp"

namespace kest {

void run_component_loop(RecordContext& context, const VoigtLimits& limits, Synthesis& synthesis);

}  // namespace kest

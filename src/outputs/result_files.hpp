#pragma once
// The six result files, written at the end of the run in this order: continum.txt,
// ViderOut.txt, RDF0.txt, RDF.txt, RDF1.txt, RDF2.txt. Each holds the count N_sat, then one
// record per sample in the order of the observed spectrum.
#include "program_state.hpp"

namespace kest {

void WRITE_RESULT_FILES(const ProgramState& s);

}  // namespace kest

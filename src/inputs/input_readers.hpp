#pragma once
// The readers of the input files, in the order the run calls them. Each opens its fixed file,
// reads its records into the program-wide state and closes it; fsm.txt stays open for the
// component records that follow its header.
#include "program_state.hpp"

namespace kest {

// VoigtFtn.txt: a 16-bit value of no effect, then VLO and VHI.
void READ_VOIGT_LIMITS(ProgramState& s);
// fsm.txt header: title, a value of no effect, DISC_MODE; for disc modes "1" and "2" a record of
// no effect, the disc-line table from disc-line.dat, DISC_SHIFT and DISC_SCALE and two text
// lines; then the calibration records and the continuum coefficients.
void READ_FSM_HEADER(ProgramState& s);
// qdqd.txt: QREF1 and QREF2, then the scale factors QPERF and FPERQ.
void READ_OBSERVED_SCALE(ProgramState& s);
// FDftn.txt: N_sat (at most 10000), then the samples, each with its continuum.
void READ_SPECTRUM(ProgramState& s);

}  // namespace kest

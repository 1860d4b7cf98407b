#pragma once
// The notes of a run folder's spectrum alone: FDftn.txt's first record, without its samples, for
// a command that reads many folders and wants only what the spectrum is of (the catalogue).
#include "record_io/record_context.hpp"
#include "run_files/spectrum_notes.hpp"

namespace kest {

// Reads the first record of FDftn.txt (opened read only) and the notes after its three values;
// a RunFailure when the file is missing or its first record is not three whole numbers.
SpectrumNotes read_spectrum_notes(RecordContext& context);

}  // namespace kest

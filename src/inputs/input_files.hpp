#pragma once
// The readers of a run folder's input files, in the order main10 reads them, into the engine's
// value types, through the record layer (so a bad file fails with the record layer's report).
// main10 opens each file as the system does (a missing file is created empty, so that its first
// read fails); a companion command opens only files that exist, for reading only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/component_record.hpp"
#include "engine/continuum.hpp"
#include "engine/disc_line.hpp"
#include "engine/scales.hpp"
#include "run_files/capacity.hpp"
#include "run_files/spectrum_notes.hpp"
#include "record_io/record_context.hpp"
#include "record_io/statement_items.hpp"

namespace kest {

enum class FileAccess : std::uint8_t {
  main10,     // OPEN_UNIT: an existing file for reading and writing, a missing one created empty
  read_only,  // open_unit_existing: an existing plain file, read only
};

// VoigtFtn.txt: a 16-bit value of no effect, then VLO and VHI.
VoigtLimits read_voigt_limits(RecordContext& context, FileAccess access);

struct FsmHeader {
  std::string title;  // the first line, blanks trimmed; main10 reads it and does nothing with it
  DiscLine disc;  // DISC_MODE always; the table, DISC_SHIFT and DISC_SCALE for modes "1", "2"
  WavelengthCalibration wavelength;
  FluxCalibration flux;
  ContinuumCoefficients continuum;

  // Where the values that a fit may rewrite stand in fsm.txt (DISC_SHIFT and DISC_SCALE only
  // for disc modes "1" and "2").
  struct ValueSpans {
    ValueSpan DISC_SHIFT, DISC_SCALE, C0, C1, C2, C3;
  };
  ValueSpans spans;
};

// fsm.txt header: title, a value of no effect, DISC_MODE; for disc modes "1" and "2" a record of
// no effect, the disc-line table from disc-line.dat, DISC_SHIFT and DISC_SCALE and two text
// lines; then the calibration records and the continuum coefficients. fsm.txt stays open on
// its unit for the component records. A disc-line count outside 1 to capacity fails with F6100
// before any entry is read.
FsmHeader read_fsm_header(RecordContext& context, FileAccess access);

// qdqd.txt: QREF1, then QREF2.
ObservedScale read_observed_scale(RecordContext& context, FileAccess access);

struct Spectrum {
  std::int32_t N_sat = 0;
  std::vector<REAL> X, Y;
  // With uncertainties asked for: the third value of each sample record that holds one (0
  // elsewhere), and how many records held one.
  std::vector<REAL> SIGMA;
  std::int32_t records_with_uncertainty = 0;
  // Read by a companion command: the notes after the first record's values (run_files/
  // spectrum_notes.hpp).
  SpectrumNotes notes;

  // N_sat exceeds capacity: no sample was read, and FDftn.txt is still open on its unit.
  bool too_long() const { return N_sat > capacity; }
};

struct SpectrumReading {
  // Read a third value from what is left of each sample record (main10 never does).
  bool uncertainties = false;
  // Called right after each sample is read, with its wavelength (main10 evaluates the
  // continuum there).
  std::function<void(REAL X)> after_sample;
};

// FDftn.txt: N_sat and two INTEGERs of no effect, then N_sat samples of X and Y. Stops after
// the first record when N_sat exceeds CAPACITY.
Spectrum read_spectrum(RecordContext& context, FileAccess access, const SpectrumReading& reading = {});

}  // namespace kest

/*
 * Reads the input files straight into ProgramState for main10, in the run's order: the Voigt
 * limits, the fsm.txt header (with disc-line.dat nested inside it for disc modes "1" and "2"), the
 * observed scale, then the spectrum. Reading the observed scale also computes the scale factors,
 * which use FREF1 and FREF2 from the header. Reading the spectrum evaluates each sample's
 * continuum from the header's C0 to C3 and starts MODEL from it.
 */
#include "inputs/input_readers.hpp"

#include <cstdint>
#include <cstdio>

#include "fixed_files.hpp"
#include "inputs/scales.hpp"
#include "record_io/record_io.hpp"

namespace kest {

namespace {

// Only the strings "1" and "2" turn the disc line on.
bool disc_line_wanted(const ProgramState& s) { return s.DISC_MODE == "1" || s.DISC_MODE == "2"; }

// disc-line.dat: NDISC, then NDISC entries. A count outside the table's capacity is refused
// before any entry is read.
void read_disc_table(ProgramState& s) {
  const FixedFile f = DISC_LINE_FILE;
  OPEN_UNIT(f.unit, f.name);
  READ_LIST(f.unit, {s.NDISC});
  // Checked before the loop, so the entries read stay within 1 to CAPACITY.
  if (s.NDISC < 1 || s.NDISC > CAPACITY) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "the number of disc-line entries NDISC=%d lies outside 1 to %d",
                  static_cast<int>(s.NDISC), static_cast<int>(CAPACITY));
    IO_FAILURE("F6100", "READ", f.name, message);
  }
  // Entries are indexed from 1 to NDISC.
  for (std::int32_t i = 1; i <= s.NDISC; ++i) READ_LIST(f.unit, {s.DISC_X(i), s.DISC_Y(i)});
  CLOSE_UNIT(f.unit);
}

}  // namespace

void READ_VOIGT_LIMITS(ProgramState& s) {
  const FixedFile f = VOIGT_LIMITS_FILE;
  std::int16_t no_effect = 0;
  OPEN_UNIT(f.unit, f.name);
  READ_LIST(f.unit, {no_effect});
  READ_LIST(f.unit, {s.VLO, s.VHI});
  CLOSE_UNIT(f.unit);
}

void READ_FSM_HEADER(ProgramState& s) {
  const FixedFile f = COMPONENT_FILE;
  Line80 title;
  std::int32_t no_effect = 0;
  OPEN_UNIT(f.unit, f.name);
  READ_TEXT80(f.unit, title);
  READ_LIST(f.unit, {no_effect});
  READ_LIST(f.unit, {s.DISC_MODE});
  if (disc_line_wanted(s)) {
    double no_effect_a = 0, no_effect_b = 0;
    READ_LIST(f.unit, {no_effect, no_effect_a, no_effect_b});
    read_disc_table(s);
    READ_LIST(f.unit, {s.DISC_SHIFT, s.DISC_SCALE});
    Line80 comment;
    READ_TEXT80(f.unit, comment);
    READ_TEXT80(f.unit, comment);
  }
  READ_LIST(f.unit, {s.WREF1, s.WREF2});
  READ_LIST(f.unit, {s.IPW1, s.IPW2});
  READ_LIST(f.unit, {s.FREF1, s.IPF1});
  // FREF2, IPF2 and the four continuum coefficients share one record.
  READ_LIST(f.unit, {s.FREF2, s.IPF2, s.C0, s.C1, s.C2, s.C3});
}

void READ_OBSERVED_SCALE(ProgramState& s) {
  const FixedFile f = OBSERVED_SCALE_FILE;
  OPEN_UNIT(f.unit, f.name);
  READ_LIST(f.unit, {s.QREF1});
  READ_LIST(f.unit, {s.QREF2});
  CLOSE_UNIT(f.unit);
  // Uses FREF1 and FREF2, so READ_FSM_HEADER must run first; equal FREF1 and FREF2 make QPERF's
  // denominator zero.
  COMPUTE_SCALE_FACTORS(s);
}

void READ_SPECTRUM(ProgramState& s) {
  const FixedFile f = SPECTRUM_FILE;
  std::int32_t no_effect_a = 0, no_effect_b = 0;
  OPEN_UNIT(f.unit, f.name);
  READ_LIST(f.unit, {s.N_sat, no_effect_a, no_effect_b});
  // A count above CAPACITY stops the run before any sample is read.
  if (s.N_sat > CAPACITY) {
    WRITE_LIST(CONSOLE, {"ERROR REPORT"});
    WRITE_LIST(CONSOLE, {"TOO LONG DATA FILE N_sat=", s.N_sat});
    WRITE_LIST(CONSOLE, {"Press Enter to continue"});
    ERROR_STOP();
  }
  for (std::int32_t i = 1; i <= s.N_sat; ++i) {
    READ_LIST(f.unit, {s.X(i), s.Y(i)});
    // C0 to C3 come from the fsm.txt header. MODEL starts as the continuum, and ADD_DISC_LINE adds
    // onto it.
    s.CONT(i) = CONTINUUM(s.C0, s.C1, s.C2, s.C3, s.X(i));
    s.MODEL(i) = s.CONT(i);
  }
  CLOSE_UNIT(f.unit);
}

}  // namespace kest

/*
 * Reads a run folder's fixed input files into value types, for main10 or for a companion command;
 * the access mode chooses how each file is opened. When the disc mode asks for it, the fsm.txt
 * header reader reads disc-line.dat partway through its own records. It leaves fsm.txt open so the
 * component records can be read next. Values that a fit may rewrite in place are read together
 * with their spans. read_spectrum returns early, with its file still open, when the count exceeds
 * capacity.
 */
#include "inputs/input_files.hpp"

#include <cstdio>
#include <span>

#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

namespace {

// main10 access opens the way main10 does; any other access opens only an existing file.
void open_for(RecordContext& context, FileAccess access, const FixedFile& f) {
  if (access == FileAccess::main10) {
    OPEN_UNIT(context, f.unit, f.name);
  } else {
    open_unit_existing(context, f.unit, f.name);
  }
}

// disc-line.dat: NDISC, then NDISC entries. A count outside the table's capacity is refused
// before any entry is read.
void read_disc_table(RecordContext& context, FileAccess access, DiscLine& disc) {
  const FixedFile f = disc_line_file;
  open_for(context, access, f);
  std::int32_t NDISC = 0;
  READ_LIST(context, f.unit, {NDISC});
  // The check comes before the vectors are sized, so a zero, negative or oversized count never
  // reaches assign.
  if (NDISC < 1 || NDISC > capacity) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "the number of disc-line entries NDISC=%d lies outside 1 to %d",
                  static_cast<int>(NDISC), static_cast<int>(capacity));
    // The message names the file by its path in the context's folder.
    io_failure("F6100", "READ", context.path_of(f.name), message);
  }
  // The table is sized from the checked NDISC, so the loop reads exactly NDISC records of X and Y.
  disc.DISC_X.assign(static_cast<std::size_t>(NDISC), 0.0f);
  disc.DISC_Y.assign(static_cast<std::size_t>(NDISC), 0.0f);
  for (std::size_t i = 0; i < disc.DISC_X.size(); ++i) {
    READ_LIST(context, f.unit, {disc.DISC_X[i], disc.DISC_Y[i]});
  }
  CLOSE_UNIT(context, f.unit);
}

}  // namespace

VoigtLimits read_voigt_limits(RecordContext& context, FileAccess access) {
  const FixedFile f = voigt_limits_file;
  std::int16_t no_effect = 0;
  VoigtLimits limits;
  open_for(context, access, f);
  // The first record is read and dropped.
  READ_LIST(context, f.unit, {no_effect});
  READ_LIST(context, f.unit, {limits.VLO, limits.VHI});
  CLOSE_UNIT(context, f.unit);
  return limits;
}

FsmHeader read_fsm_header(RecordContext& context, FileAccess access) {
  const FixedFile f = component_file;
  FsmHeader h;
  Line80 title;
  std::int32_t no_effect = 0;
  open_for(context, access, f);
  READ_TEXT80(context, f.unit, title);
  h.title = std::string(trim_blanks(title.view()));
  READ_LIST(context, f.unit, {no_effect});
  READ_LIST(context, f.unit, {h.disc.DISC_MODE});
  // Modes "1" and "2" carry the same extra records. Any other DISC_MODE skips them and goes
  // straight to the calibration records.
  if (h.disc.before_components() || h.disc.after_components()) {
    double no_effect_a = 0, no_effect_b = 0;
    READ_LIST(context, f.unit, {no_effect, no_effect_a, no_effect_b});
    // disc-line.dat is opened on its own unit while fsm.txt stays open on its own, and is closed
    // again before fsm.txt's next record.
    read_disc_table(context, access, h.disc);
    const ReadItem disc_items[] = {h.disc.DISC_SHIFT, h.disc.DISC_SCALE};
    ValueSpan disc_spans[2];
    // The spans are kept so that a fit can rewrite DISC_SHIFT and DISC_SCALE where they stand.
    read_list_with_spans(context, f.unit, disc_items, disc_spans);
    h.spans.DISC_SHIFT = disc_spans[0];
    h.spans.DISC_SCALE = disc_spans[1];
    Line80 comment;
    // Both text lines go into the same buffer and are discarded.
    READ_TEXT80(context, f.unit, comment);
    READ_TEXT80(context, f.unit, comment);
  }
  READ_LIST(context, f.unit, {h.wavelength.WREF1, h.wavelength.WREF2});
  READ_LIST(context, f.unit, {h.wavelength.IPW1, h.wavelength.IPW2});
  READ_LIST(context, f.unit, {h.flux.FREF1, h.flux.IPF1});
  const ReadItem last_items[] = {h.flux.FREF2,    h.flux.IPF2,     h.continuum.C0,
                                 h.continuum.C1, h.continuum.C2, h.continuum.C3};
  ValueSpan last_spans[6];
  // One record holds all six values. Only the continuum spans (entries 2 to 5) are kept; those of
  // FREF2 and IPF2 are dropped.
  read_list_with_spans(context, f.unit, last_items, last_spans);
  h.spans.C0 = last_spans[2];
  h.spans.C1 = last_spans[3];
  h.spans.C2 = last_spans[4];
  h.spans.C3 = last_spans[5];
  return h;
}

ObservedScale read_observed_scale(RecordContext& context, FileAccess access) {
  const FixedFile f = observed_scale_file;
  ObservedScale observed;
  open_for(context, access, f);
  READ_LIST(context, f.unit, {observed.QREF1});
  READ_LIST(context, f.unit, {observed.QREF2});
  CLOSE_UNIT(context, f.unit);
  return observed;
}

Spectrum read_spectrum(RecordContext& context, FileAccess access, const SpectrumReading& reading) {
  const FixedFile f = spectrum_file;
  Spectrum s;
  std::int32_t no_effect_a = 0, no_effect_b = 0;
  open_for(context, access, f);
  // main10 reads the first record as three values only. A companion command also takes the rest of
  // that line and parses it as notes.
  if (access == FileAccess::main10) {
    READ_LIST(context, f.unit, {s.N_sat, no_effect_a, no_effect_b});
  } else {
    const ReadItem first[] = {s.N_sat, no_effect_a, no_effect_b};
    std::string rest;
    read_list_with_spans(context, f.unit, first, {}, {}, &rest);
    s.notes = parse_spectrum_notes(rest);
  }
  // Returns before any sample is read and before CLOSE_UNIT, leaving the caller to close the unit.
  if (s.too_long()) return s;
  // A negative count reads no sample.
  const std::size_t count = s.N_sat > 0 ? static_cast<std::size_t>(s.N_sat) : 0;
  s.X.assign(count, 0.0f);
  s.Y.assign(count, 0.0f);
  // SIGMA is sized only when uncertainties are asked for, and it is indexed only in that case.
  if (reading.uncertainties) s.SIGMA.assign(count, 0.0f);
  for (std::size_t i = 0; i < count; ++i) {
    if (reading.uncertainties) {
      const ReadItem items[] = {s.X[i], s.Y[i]};
      const ReadItem tail[] = {s.SIGMA[i]};
      ValueSpan spans[2];
      // The third value comes from the record's tail; the result of each read is added to
      // records_with_uncertainty.
      s.records_with_uncertainty += read_list_with_spans(context, f.unit, items, spans, tail);
    } else {
      READ_LIST(context, f.unit, {s.X[i], s.Y[i]});
    }
    // Called once X(i) and Y(i) of this sample are set.
    if (reading.after_sample) reading.after_sample(s.X[i]);
  }
  CLOSE_UNIT(context, f.unit);
  return s;
}

}  // namespace kest

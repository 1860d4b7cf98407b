#include "inputs/input_files.hpp"

#include <cstdio>
#include <span>

#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

namespace {

void open_for(FileAccess access, const FixedFile& f) {
  if (access == FileAccess::MAIN10) {
    OPEN_UNIT(f.unit, f.name);
  } else {
    OPEN_UNIT_EXISTING(f.unit, f.name);
  }
}

// disc-line.dat: NDISC, then NDISC entries. A count outside the table's capacity is refused
// before any entry is read.
void read_disc_table(FileAccess access, DiscLine& disc) {
  const FixedFile f = DISC_LINE_FILE;
  open_for(access, f);
  std::int32_t NDISC = 0;
  READ_LIST(f.unit, {NDISC});
  if (NDISC < 1 || NDISC > CAPACITY) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "the number of disc-line entries NDISC=%d lies outside 1 to %d",
                  static_cast<int>(NDISC), static_cast<int>(CAPACITY));
    IO_FAILURE("F6100", "READ", f.name, message);
  }
  disc.DISC_X.assign(static_cast<std::size_t>(NDISC), 0.0f);
  disc.DISC_Y.assign(static_cast<std::size_t>(NDISC), 0.0f);
  for (std::size_t i = 0; i < disc.DISC_X.size(); ++i) {
    READ_LIST(f.unit, {disc.DISC_X[i], disc.DISC_Y[i]});
  }
  CLOSE_UNIT(f.unit);
}

}  // namespace

VoigtLimits READ_VOIGT_LIMITS(FileAccess access) {
  const FixedFile f = VOIGT_LIMITS_FILE;
  std::int16_t no_effect = 0;
  VoigtLimits limits;
  open_for(access, f);
  READ_LIST(f.unit, {no_effect});
  READ_LIST(f.unit, {limits.VLO, limits.VHI});
  CLOSE_UNIT(f.unit);
  return limits;
}

FsmHeader READ_FSM_HEADER(FileAccess access) {
  const FixedFile f = COMPONENT_FILE;
  FsmHeader h;
  Line80 title;
  std::int32_t no_effect = 0;
  open_for(access, f);
  READ_TEXT80(f.unit, title);
  READ_LIST(f.unit, {no_effect});
  READ_LIST(f.unit, {h.disc.DISC_MODE});
  if (h.disc.BEFORE_COMPONENTS() || h.disc.AFTER_COMPONENTS()) {
    double no_effect_a = 0, no_effect_b = 0;
    READ_LIST(f.unit, {no_effect, no_effect_a, no_effect_b});
    read_disc_table(access, h.disc);
    const ReadItem disc_items[] = {h.disc.DISC_SHIFT, h.disc.DISC_SCALE};
    ValueSpan disc_spans[2];
    READ_LIST_WITH_SPANS(f.unit, disc_items, disc_spans);
    h.spans.DISC_SHIFT = disc_spans[0];
    h.spans.DISC_SCALE = disc_spans[1];
    Line80 comment;
    READ_TEXT80(f.unit, comment);
    READ_TEXT80(f.unit, comment);
  }
  READ_LIST(f.unit, {h.wavelength.WREF1, h.wavelength.WREF2});
  READ_LIST(f.unit, {h.wavelength.IPW1, h.wavelength.IPW2});
  READ_LIST(f.unit, {h.flux.FREF1, h.flux.IPF1});
  const ReadItem last_items[] = {h.flux.FREF2,    h.flux.IPF2,     h.continuum.C0,
                                 h.continuum.C1, h.continuum.C2, h.continuum.C3};
  ValueSpan last_spans[6];
  READ_LIST_WITH_SPANS(f.unit, last_items, last_spans);
  h.spans.C0 = last_spans[2];
  h.spans.C1 = last_spans[3];
  h.spans.C2 = last_spans[4];
  h.spans.C3 = last_spans[5];
  return h;
}

ObservedScale READ_OBSERVED_SCALE(FileAccess access) {
  const FixedFile f = OBSERVED_SCALE_FILE;
  ObservedScale observed;
  open_for(access, f);
  READ_LIST(f.unit, {observed.QREF1});
  READ_LIST(f.unit, {observed.QREF2});
  CLOSE_UNIT(f.unit);
  return observed;
}

Spectrum READ_SPECTRUM(FileAccess access, const SpectrumReading& reading) {
  const FixedFile f = SPECTRUM_FILE;
  Spectrum s;
  std::int32_t no_effect_a = 0, no_effect_b = 0;
  open_for(access, f);
  READ_LIST(f.unit, {s.N_sat, no_effect_a, no_effect_b});
  if (s.too_long()) return s;
  const std::size_t count = s.N_sat > 0 ? static_cast<std::size_t>(s.N_sat) : 0;
  s.X.assign(count, 0.0f);
  s.Y.assign(count, 0.0f);
  if (reading.uncertainties) s.SIGMA.assign(count, 0.0f);
  for (std::size_t i = 0; i < count; ++i) {
    if (reading.uncertainties) {
      const ReadItem items[] = {s.X[i], s.Y[i]};
      const ReadItem tail[] = {s.SIGMA[i]};
      ValueSpan spans[2];
      s.records_with_uncertainty += READ_LIST_WITH_SPANS(f.unit, items, spans, tail);
    } else {
      READ_LIST(f.unit, {s.X[i], s.Y[i]});
    }
    if (reading.after_sample) reading.after_sample(s.X[i]);
  }
  CLOSE_UNIT(f.unit);
  return s;
}

}  // namespace kest

/*
 * Reads only the spectrum's notes. It opens the existing file, reads the first record's three
 * whole numbers and drops them, closes the unit, then parses the text after them into
 * SpectrumNotes.
 */
#include "inputs/spectrum_notes_reader.hpp"

#include <cstdint>
#include <string>

#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

SpectrumNotes read_spectrum_notes(RecordContext& context) {
  const FixedFile f = spectrum_file;
  open_unit_existing(context, f.unit, f.name);
  std::int32_t N_sat = 0, no_effect_a = 0, no_effect_b = 0;
  const ReadItem first[] = {N_sat, no_effect_a, no_effect_b};
  std::string rest;
  read_list_with_spans(context, f.unit, first, {}, {}, &rest);
  CLOSE_UNIT(context, f.unit);
  return parse_spectrum_notes(rest);
}

}  // namespace kest

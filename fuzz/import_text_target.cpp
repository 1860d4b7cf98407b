// main10-import's text reader on arbitrary bytes and column choices.
#include <cstdint>
#include "errors/command_error.hpp"
#include <string_view>

#include "fuzz_targets.hpp"
#include "imported_samples.hpp"
#include "inputs/spectra/text_spectrum.hpp"

namespace kest::fuzz {

namespace {

// The input: three bytes that choose the columns, the selection bytes (imported_samples.hpp),
// then the table.
constexpr std::size_t COLUMN_BYTES = 3;
// Columns 1 to 8: tables of one to a few more columns than a spectrum needs.
constexpr int COLUMNS = 8;

// Distinct columns, as --columns requires: the wavelength's; the flux's, moved on by one when it
// is the same; and an uncertainty column for odd bytes, dropped when it is one of the others.
spectra::TextColumns columns_of(const std::uint8_t* bytes) {
  spectra::TextColumns columns;
  columns.wavelength = 1 + bytes[0] % COLUMNS;
  columns.flux = 1 + bytes[1] % COLUMNS;
  if (columns.flux == columns.wavelength) columns.flux = columns.wavelength % COLUMNS + 1;
  if (bytes[2] % 2 == 1) {
    const int sigma = 1 + (bytes[2] / 2) % COLUMNS;
    if (sigma != columns.wavelength && sigma != columns.flux) columns.uncertainty = sigma;
  }
  return columns;
}

}  // namespace

void import_text_target(const std::uint8_t* data, std::size_t size) {
  if (size < COLUMN_BYTES + SELECTION_BYTES) return;
  const spectra::TextColumns columns = columns_of(data);
  const std::string_view table(reinterpret_cast<const char*>(data + COLUMN_BYTES + SELECTION_BYTES),
                               size - COLUMN_BYTES - SELECTION_BYTES);
  try {
    select_and_check(spectra::read_text_spectrum(table, columns), data + COLUMN_BYTES);
  } catch (const CommandError& e) {
    check_spectrum_error(e);
  }
}

}  // namespace kest::fuzz

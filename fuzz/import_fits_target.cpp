// main10-import's FITS reader (CFITSIO) on arbitrary bytes written to a file.
#include <cstdint>
#include "errors/command_error.hpp"
#include <string_view>

#include "fuzz_targets.hpp"
#include "imported_samples.hpp"
#include "inputs/spectra/fits_spectrum.hpp"
#include "invariants.hpp"
#include "scratch_folder.hpp"

namespace kest::fuzz {

namespace {

// The input: a byte that chooses the rows, the selection bytes (imported_samples.hpp), then the
// file.
constexpr std::size_t ROW_BYTES = 1;
// --row and --error-row each absent or 1 to 3: the arrays of real spectra have up to 4 rows.
constexpr unsigned ROW_CHOICES = 4;

spectra::FitsRows rows_of(std::uint8_t byte) {
  spectra::FitsRows rows;
  if (byte % ROW_CHOICES != 0) rows.spectrum = byte % ROW_CHOICES;
  if (byte / ROW_CHOICES % ROW_CHOICES != 0) rows.uncertainty = byte / ROW_CHOICES % ROW_CHOICES;
  return rows;
}

// The texts the command shows about a spectrum it has read.
void check_shown_texts(const spectra::ImportedSpectrum& spectrum) {
  check_one_printable_line(spectrum.convention_text, "the wavelength convention is one printable line");
  check(is_printable(spectrum.origin), "the origin of a spectrum is printable", spectrum.origin);
  check(is_printable(spectrum.object), "the object of a spectrum is printable", spectrum.object);
  check(is_printable(spectrum.flux_unit), "the flux unit of a spectrum is printable", spectrum.flux_unit);
  for (const std::string& disagreement : spectrum.disagreements) {
    check_one_printable_line(disagreement, "a disagreement of keywords is one printable line");
  }
}

}  // namespace

void import_fits_target(const std::uint8_t* data, std::size_t size) {
  if (size < ROW_BYTES + SELECTION_BYTES) return;
  const ScratchFolder folder;
  constexpr const char* FILE_NAME = "spectrum.fits";
  folder.write(FILE_NAME, std::string_view(reinterpret_cast<const char*>(data + ROW_BYTES + SELECTION_BYTES),
                                           size - ROW_BYTES - SELECTION_BYTES));
  try {
    const spectra::ImportedSpectrum spectrum = spectra::read_fits_spectrum(folder.path_of(FILE_NAME), rows_of(data[0]));
    check(spectrum.fluxes.size() == spectrum.wavelengths.size() &&
              (spectrum.uncertainties.empty() || spectrum.uncertainties.size() == spectrum.wavelengths.size()),
          "a FITS spectrum has a wavelength, a flux and maybe an uncertainty per pixel");
    check_shown_texts(spectrum);
    select_and_check(spectrum, data + ROW_BYTES);
  } catch (const CommandError& e) {
    check_spectrum_error(e);
  }
}

}  // namespace kest::fuzz

/*
 * Checks what the spectrum import makes of one fuzzed spectrum. select_and_check builds a
 * SelectionRequest from the option byte and the two window bytes, then runs select_samples.
 * check_selection compares the kept samples and counts with the source and the request.
 * check_read_back writes the kept samples as FDftn.txt text and reads it back as main10 does. A
 * CommandError is accepted only when its message is one printable line, and any broken check
 * aborts the process.
 */
#include "imported_samples.hpp"
#include "errors/command_error.hpp"

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "inputs/spectra/sample_selection.hpp"
#include "invariants.hpp"
#include "memory_file.hpp"
#include "outputs/run_folder/imported_notes.hpp"
#include "outputs/run_folder/run_folder_texts.hpp"
#include "read_statement.hpp"
#include "record_io/input_cursor.hpp"
#include "record_io/list_reader.hpp"
#include "window_choice.hpp"

namespace kest::fuzz {

namespace {

constexpr std::uint8_t WINDOW_BIT = 1;
constexpr std::uint8_t AIR_BIT = 2;
constexpr std::uint8_t VACUUM_BIT = 4;

// A double that converts to float without becoming infinite: finite and no larger in magnitude
// than FLT_MAX, so 1e39 fails while 3e38 passes.
bool is_real(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

void check_selection(const spectra::ImportedSpectrum& spectrum, const spectra::SelectionRequest& request,
                     const spectra::Selection& selection) {
  const spectra::ImportedSamples& kept = selection.samples;
  const std::size_t n = kept.wavelengths.size();
  check(n >= 2 && n <= spectra::main10_max_samples, "an import keeps from 2 to 10000 samples");
  check(kept.fluxes.size() == n, "an imported sample has one flux");
  // With no source uncertainties the kept list must be empty; otherwise it must hold one per kept
  // sample.
  check(kept.uncertainties.size() == (spectrum.uncertainties.empty() ? 0 : n),
        "an imported sample has an uncertainty exactly when the source has them");
  for (std::size_t i = 0; i < n; ++i) {
    const double w = kept.wavelengths[i];
    check(is_real(w), "an imported wavelength is a finite single-precision number");
    check(!request.window || (w >= request.window->low && w <= request.window->high),
          "an imported wavelength lies in the window");
    check(std::isfinite(kept.fluxes[i]), "an imported flux is finite");
    check(kept.uncertainties.empty() || (std::isfinite(kept.uncertainties[i]) && kept.uncertainties[i] > 0.0f),
          "an imported uncertainty is positive and finite");
  }
  const spectra::SelectionCounts& counts = selection.counts;
  // read must equal the number of source samples, so 100 samples read with 60 kept and 30 outside
  // the window require left_out() to be 10.
  check(counts.read == spectrum.wavelengths.size() && n + counts.outside_window + counts.left_out() == counts.read,
        "the samples kept, outside the window and left out add up to the samples read");
  check(selection.converted_to_air == (request.convert_to_air && spectrum.vacuum),
        "wavelengths are converted to air exactly when asked and in vacuum");
}

// FDftn.txt as the import writes it, with the notes of the source after the first record's
// values, read as main10 reads it: N_sat and two INTEGERs, then X and Y of each sample as REAL.
void check_read_back(const spectra::ImportedSamples& kept, const SpectrumNotes& notes) {
  const std::string text = run_folder::spectrum_file_text(kept, notes);
  const MemoryFile file(text);
  InputCursor cursor;
  cursor.attach(file.fd(), "FDftn.txt");
  // N_sat starts at -1, so a read that leaves it unassigned fails the N_sat >= 0 check rather than
  // matching an import of zero samples.
  std::int32_t N_sat = -1, no_effect_a = 0, no_effect_b = 0;
  std::vector<float> X, Y;
  const std::optional<std::string> failure = run_read_statement([&] {
    const ReadItem count[] = {N_sat, no_effect_a, no_effect_b};
    read_list_items(cursor, count);
    for (std::int32_t i = 0; i < N_sat; ++i) {
      float x = 0, y = 0;
      const ReadItem sample[] = {x, y};
      read_list_items(cursor, sample);
      X.push_back(x);
      Y.push_back(y);
    }
  });
  // The detail joins the failure report and the whole written text, so a finding shows both.
  check(!failure, "main10 reads the FDftn.txt that the import writes", failure.value_or("") + text);
  check(N_sat >= 0 && static_cast<std::size_t>(N_sat) == kept.wavelengths.size(),
        "FDftn.txt announces the samples imported", text);
  for (std::size_t i = 0; i < X.size(); ++i) {
    // Wavelengths are compared after rounding the double to float, since a REAL read of the
    // written text must give exactly that value.
    check(X[i] == static_cast<float>(kept.wavelengths[i]) && Y[i] == kept.fluxes[i],
          "main10 reads each imported sample as the nearest single-precision wavelength and the flux itself",
          text);
  }
}

}  // namespace

void check_spectrum_error(const CommandError& error) {
  check_one_printable_line(error.what(), "a spectrum error is one printable line");
}

void select_and_check(spectra::ImportedSpectrum spectrum, const std::uint8_t* selection_bytes) {
  // The caller must supply SELECTION_BYTES readable bytes; options 6, for example, asks for air
  // conversion and marks the spectrum as vacuum, with no window.
  const std::uint8_t options = selection_bytes[0];
  spectra::SelectionRequest request;
  request.convert_to_air = (options & AIR_BIT) != 0;
  // The vacuum bit only sets the flag and never clears one the spectrum already has; spectrum is a
  // by-value copy, so the caller's is unchanged.
  if ((options & VACUUM_BIT) != 0) spectrum.vacuum = true;
  if ((options & WINDOW_BIT) != 0) {
    // When window_of gives no window, the request keeps none and every wavelength passes the
    // window check.
    if (const auto w = window_of(selection_bytes[1], selection_bytes[2], spectrum.wavelengths)) {
      request.window = spectra::Window{w->low, w->high};
    }
  }
  try {
    const spectra::Selection selection = spectra::select_samples(spectrum, request);
    check_selection(spectrum, request, selection);
    check_read_back(selection.samples, run_folder::imported_notes(spectrum, selection, "spectrum"));
  } catch (const CommandError& e) {
    check_spectrum_error(e);
  }
}

}  // namespace kest::fuzz

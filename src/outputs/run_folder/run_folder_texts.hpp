#pragma once
// The texts of main10's input files made from an imported spectrum: the observed spectrum
// FDftn.txt and, for a starting run folder, fsm.txt, qdqd.txt and VoigtFtn.txt.
#include <string>

#include "engine/continuum.hpp"
#include "inputs/spectra/sample_selection.hpp"
#include "outputs/run_folder/continuum_level.hpp"
#include "run_files/spectrum_notes.hpp"

namespace kest::run_folder {

// FDftn.txt: "N 0 0" and the notes' text after two blanks (none for empty notes), then one
// record "X Y" or "X Y SIGMA" per sample. main10 reads X and Y as REAL and skips the notes and
// the third value; X is the single-precision value nearest to the wavelength, Y and SIGMA the
// single-precision values exactly.
std::string spectrum_file_text(const spectra::ImportedSamples& samples, const SpectrumNotes& notes);

// Flux pixels of the starting calibration (RDF2.txt): model flux 0 at pixel 1 and the continuum
// (model flux 1) at pixel 101, so that a flux pixel reads as the percentage of the continuum
// plus one.
inline constexpr int zero_flux_pixel = 1;
inline constexpr int continuum_flux_pixel = 101;

// The continuum of a starting fsm.txt in model flux, and what the comment on its record says of
// it after "continuum C0 C1 C2 C3: ".
struct StartingContinuum {
  ContinuumCoefficients coefficients{1.0f, 0.0f, 0.0f, 0.0f};
  std::string description = "flat at 1";
};

struct StartingFiles {
  std::string fsm;    // header and end record, with an example component as a comment
  std::string qdqd;   // the continuum level, then 0
  std::string voigt;  // Voigt damping limits
};

// The starting files around `samples` (at least two, first and last wavelengths differing as
// single-precision values): wavelength references at the first and last sample, model flux 1 at
// the observed `level` and 0 at 0, the `continuum`, and no component. `title` goes on the first
// line of fsm.txt (cut to one line of 80 characters).
StartingFiles starting_files(const spectra::ImportedSamples& samples, const ContinuumLevel& level,
                             const StartingContinuum& continuum, const std::string& title);

}  // namespace kest::run_folder

#pragma once
// What the import keeps of a spectrum in the run folder: the notes after the three values of
// FDftn.txt's first record (run_files/spectrum_notes.hpp), which main10 never reads, and the
// title of a starting fsm.txt, which main10 reads and ignores.
#include <string>

#include "inputs/spectra/sample_selection.hpp"
#include "inputs/spectra/imported_spectrum.hpp"
#include "run_files/spectrum_notes.hpp"

namespace kest::run_folder {

// OBJECT: what the source says the spectrum is of, else the stem of the file's name ("sun" of
// "sun.txt"); BUNIT: the source's flux unit, when it says; WAVELENGTHS: "air" for wavelengths
// converted to air or said to be in air, "vacuum" for vacuum wavelengths kept, absent when
// nobody says; SOURCE: the file's name without its folder. Bytes below 0x20 and 0x7F in the
// file's name become '?'.
SpectrumNotes imported_notes(const spectra::ImportedSpectrum& spectrum, const spectra::Selection& selection,
                             const std::string& spectrum_path);

// "OBJECT from SOURCE (air wavelengths)", without the part in brackets when the wavelengths are
// unknown.
std::string starting_title(const SpectrumNotes& notes);

}  // namespace kest::run_folder

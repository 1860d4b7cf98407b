#pragma once
// The words of a run's figure from what its files say: the title from FDftn.txt's notes and
// fsm.txt's first line, the wavelength axis's air or vacuum, the component marks' labels.
// Every text is giza markup that shows the files' words as they are (figure::literal_text).
#include <cstdint>
#include <string>

#include "run_files/spectrum_notes.hpp"

namespace kest::plot {

// A component mark's label: the record's label up to its first comma, colon or semicolon (so
// "H-alpha, Voigt absorption" marks as "H-alpha"), cut after the last word that ends within
// mark_label_length characters and then marked with "..." when longer, or "LINE n" when that
// leaves nothing. Upright labels take their length off the spectrum panel's height.
inline constexpr std::size_t mark_label_length = 20;
std::string mark_label(const std::string& record_label, std::int32_t NLINE);

// The title: the object (OBJECT) and fsm.txt's title line ("OBJECT: title", the title alone
// when it names the object already); either alone when the other is missing; else the source
// file (SOURCE); else "main10 run in FOLDER".
std::string figure_title(const SpectrumNotes& notes, const std::string& run_title, const std::string& folder_name);

// The wavelength axis's quantity: "air wavelength" or "vacuum wavelength" when WAVELENGTHS says
// air or vacuum (in any case; also "vac"), "wavelength" otherwise.
std::string wavelength_quantity(const SpectrumNotes& notes);

}  // namespace kest::plot

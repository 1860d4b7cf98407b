#pragma once
// Reading a spectrum from a text table: one sample a line, columns separated by blanks and tabs
// or by commas, "#" starting a comment that runs to the end of the line, empty lines skipped.
#include <optional>
#include "errors/command_error.hpp"
#include <string>
#include <string_view>

#include "inputs/spectra/imported_spectrum.hpp"

namespace kest::spectra {

// Columns counted from 1.
struct TextColumns {
  int wavelength = 1;
  int flux = 2;
  std::optional<int> uncertainty{};
};

// Reads the table in `bytes` (the whole file). Throws CommandError (message without the file
// name) on binary bytes, a line without the asked columns, or a value that is not a number.
ImportedSpectrum read_text_spectrum(std::string_view bytes, const TextColumns& columns);

// The number in `field`: decimal with an optional sign, fraction and exponent (E, e, D or d),
// or nan / inf. Empty when the field is not such a number.
std::optional<double> parse_number(std::string_view field);

}  // namespace kest::spectra

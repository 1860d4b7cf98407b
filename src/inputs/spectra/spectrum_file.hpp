#pragma once
// Reading a user's spectrum file, FITS or text, told apart by the first bytes of the file.
#include <string>
#include "errors/command_error.hpp"

#include "inputs/spectra/fits_spectrum.hpp"
#include "inputs/spectra/imported_spectrum.hpp"
#include "inputs/spectra/text_spectrum.hpp"

namespace kest::spectra {

enum class SpectrumFormat { fits, text };

// FITS when the file starts as every FITS file does ("SIMPLE  =" in its first card) or is
// gzip-compressed (CFITSIO reads such files), else text.
// Throws CommandError when the file cannot be opened.
SpectrumFormat spectrum_format(const std::string& path);

// Reads `path` in its format with the rows (FITS) or columns (text) asked for. Throws
// CommandError, with a message that does not name the file, when that cannot be done.
ImportedSpectrum read_spectrum(const std::string& path, const FitsRows& rows, const TextColumns& columns);

}  // namespace kest::spectra

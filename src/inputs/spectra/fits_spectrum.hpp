#pragma once
// Reading a spectrum from the primary array of a FITS file (through CFITSIO): a
// one-dimensional array, or one row of a two-dimensional one, with wavelengths from the header.
#include <optional>
#include "errors/command_error.hpp"
#include <string>

#include "inputs/spectra/imported_spectrum.hpp"

namespace kest::spectra {

struct FitsRows {
  // The row of a two-dimensional array that holds the spectrum, counted from 1 (default 1).
  std::optional<long> spectrum{};
  // The row of 1-sigma uncertainties, counted from 1. Default: the row whose ARRAYn keyword
  // says 'ERROR' (as SDSS spectra have), else none.
  std::optional<long> uncertainty{};
};

// Throws CommandError (message without the file name) when the file cannot be read as asked.
ImportedSpectrum read_fits_spectrum(const std::string& path, const FitsRows& rows);

}  // namespace kest::spectra

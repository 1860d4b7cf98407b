#pragma once
// A spectrum as read from a user's file: wavelengths in Å (double), observed fluxes and, where
// the source has them, 1-sigma uncertainties (single precision, the precision main10 keeps),
// and what the reader found out about the source on the way.
#include <stdexcept>
#include <string>
#include <vector>

namespace kest::spectra {

// How the wavelength of each sample was obtained.
enum class WavelengthConvention {
  linear,             // FITS: CRVAL1 + (p - CRPIX1) * step
  log_linear,         // FITS with DC-FLAG = 1: log10 of the wavelength on the axis
  sdss_coefficients,  // FITS with COEFF0/COEFF1: log10 wavelength = COEFF0 + (p - 1) * COEFF1
  text_column,        // a column of a text table
};

struct ImportedSpectrum {
  std::vector<double> wavelengths;   // Å, as the source gives them (vacuum or air)
  std::vector<double> fluxes;        // source values; non-finite ones are kept here
  std::vector<double> uncertainties; // empty when the source has none, else one per sample
  WavelengthConvention convention = WavelengthConvention::text_column;
  // The convention with the keywords or column it came from, such as
  // "log-linear by DC-FLAG = 1 (CRVAL1/CDELT1)" or "text column 1".
  std::string convention_text;
  // The keywords that disagreed with the convention followed, each as a short phrase such as
  // "WAT1_001 says wtype=linear". Empty when all agreed (always empty for text).
  std::vector<std::string> disagreements;
  bool vacuum = false;  // the source says its wavelengths are in vacuum
  bool air = false;     // the source says they are in air (FITS: AIRORVAC = 'air', or VACUUM = F)
  // What the source says the spectrum is of (FITS: OBJECT) and the unit of its fluxes (FITS:
  // BUNIT), without the blanks of padding; empty when it does not say (a text table never does).
  std::string object;
  std::string flux_unit;
  // What part of the source was read, such as "row 1 of 4 (ARRAY1 = 'SPECTRUM')"; may be empty.
  std::string origin;
};

}  // namespace kest::spectra

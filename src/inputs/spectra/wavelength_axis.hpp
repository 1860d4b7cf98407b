#pragma once
// The wavelength axis of a FITS spectrum, chosen from the header keywords that spectroscopists
// use for it. Real headers often describe the axis twice and do not always agree; the choice
// follows COEFF0/COEFF1 (SDSS) first, then DC-FLAG, and reports the keywords that disagree.
#include <optional>
#include <string>
#include <vector>

#include "inputs/spectra/imported_spectrum.hpp"

namespace kest::spectra {

// The header keywords that bear on the wavelength axis, as found (absent when missing).
struct AxisKeywords {
  std::optional<double> crval1{}, cdelt1{}, cd1_1{}, crpix1{};
  std::optional<double> dc_flag{};
  std::optional<double> coeff0{}, coeff1{};  // SDSS: log10 wavelength of pixel 1, step
  std::optional<double> w0{}, wpc{};         // old IRAF: start and step
  std::optional<std::string> ctype1{}, cunit1{}, disptype{};
  std::optional<std::string> wat0{}, wat1{};  // IRAF WAT0_nnn and WAT1_nnn, joined
};

struct WavelengthAxis {
  WavelengthConvention convention = WavelengthConvention::linear;
  bool log10_axis = false;       // the axis value is log10 of the wavelength
  double reference_value = 0.0;  // axis value at the reference pixel
  double reference_pixel = 1.0;  // counted from 1
  double step = 0.0;             // axis value per pixel
  double angstroms_per_unit = 1.0;
  std::vector<std::string> disagreements;
  // "linear by CRVAL1/CD1_1", "log-linear by DC-FLAG = 1 (CRVAL1/CDELT1)" and so on.
  std::string description;

  // Wavelength in Å of pixel p (counted from 1).
  double wavelength(long pixel) const;
};

// Throws an input error when the keywords give no usable axis; the message says what is missing
// or wrong, without the file name.
WavelengthAxis choose_wavelength_axis(const AxisKeywords& keywords);

}  // namespace kest::spectra

#pragma once
// Vacuum to air wavelengths by the refractive index of standard dry air (15 °C, 101325 Pa,
// 0.045 % CO2) of Birch and Downs (1994, Metrologia 31, 315) in the form given by Morton (2000,
// ApJS 130, 403), the IAU standard:
//   s = 10^4 / λvac (λvac in Å, s in 1/µm),
//   n = 1 + 8.34254e-5 + 2.406147e-2 / (130 - s²) + 1.5998e-4 / (38.9 - s²),
//   λair = λvac / n.

namespace kest::spectra {

// Wavelengths are given in air only above this limit (Å); below it vacuum wavelengths are used
// by convention, and the formula nears its poles at 877 Å and 1603 Å.
inline constexpr double air_wavelength_lower_limit = 2000.0;

// The air wavelength (Å) of a vacuum wavelength (Å) of at least air_wavelength_lower_limit.
double vacuum_to_air(double vacuum_wavelength);

}  // namespace kest::spectra

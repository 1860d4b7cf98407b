/*
 * Divides the vacuum wavelength by the dry-air refractive index computed from s, the inverse
 * wavelength in µm.
 */
#include "inputs/spectra/air_wavelength.hpp"

namespace kest::spectra {

double vacuum_to_air(double vacuum_wavelength) {
  const double s = 1.0e4 / vacuum_wavelength;
  const double s2 = s * s;
  const double n = 1.0 + 8.34254e-5 + 2.406147e-2 / (130.0 - s2) + 1.5998e-4 / (38.9 - s2);
  return vacuum_wavelength / n;
}

}  // namespace kest::spectra

#pragma once
// The continuum level of an observed spectrum, the observed value that a starting run folder
// maps to model flux 1.
//
// Method: a sigma-clipped median. Start from the median m and the robust spread
// s = 1.4826 * (median absolute deviation) of all fluxes; keep the fluxes within
// [m - 2 s, m + 3 s] (robust_statistics.hpp), and take m and s again from the kept ones; repeat
// until m and s no longer change. On pure Gaussian noise the level lies a few hundredths of the
// noise sigma above the true continuum. The shallow wings of absorption lines survive the
// clipping: where lines cover a quarter of the samples the level lies within about 0.1 noise
// sigma of the continuum, where their wings cover every sample up to about 0.6 sigma below it;
// emission wings raise it by about 0.3 sigma.
//
// A spectrum without a positive level, or with a level below 1/10000 of its largest absolute
// flux (an emission-line spectrum on a zero continuum, a continuum-subtracted spectrum), gets
// the largest absolute flux instead, so that the data lie within model fluxes -1 to 1; a
// spectrum of zeros gets 1.
#include "engine/real_arithmetic.hpp"
#include <vector>

namespace kest::run_folder {

struct ContinuumLevel {
  enum class Method { clipped_median, largest_absolute_flux, unit, fitted_continuum };
  REAL value = 1.0f;  // positive and normal, so that 1 / value is finite in single precision
  Method method = Method::clipped_median;
};

// `fluxes` are finite; at least one.
ContinuumLevel continuum_level(const std::vector<REAL>& fluxes);

// The level under a fitted continuum: the fit's value at the middle of the spectrum when it is
// usable as a level by the rules above (positive, a normal REAL, at least 1/10000 of the largest
// absolute flux), else continuum_level(fluxes), whose fallbacks then apply.
ContinuumLevel fitted_continuum_level(double fitted_at_middle, const std::vector<REAL>& fluxes);

// What the level is, such as "the sigma-clipped median of the fluxes".
const char* describe(ContinuumLevel::Method method);

}  // namespace kest::run_folder

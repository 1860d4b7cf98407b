#pragma once
// The median and the robust spread of values, shared by the continuum level and the clipped
// continuum fit of a starting run folder.
#include <vector>

namespace kest::run_folder {

// The median absolute deviation of Gaussian noise times this factor is its sigma
// (1 / 0.67449, the inverse of the normal distribution's 75th percentile).
inline constexpr double mad_to_sigma = 1.4826;

// Clipping limits in robust sigmas below and above the centre (the median of the fluxes, or the
// fitted continuum). The lower limit is the harder one because the samples to shed are mostly
// absorption lines, which lie below the continuum, while noise reaches both sides; emission
// lines and cosmic-ray hits beyond the upper limit are shed as well.
inline constexpr double clip_below = 2.0;
inline constexpr double clip_above = 3.0;
// Clipping settles within a few rounds on real spectra; this bound only guards against a cycle
// between two sets of samples.
inline constexpr int most_clipping_rounds = 100;

// The median of `values` (at least one): the middle value, or the mean of the two middle ones.
double median(std::vector<double> values);

// mad_to_sigma times the median of |v - center| over `values` (at least one).
double robust_spread(const std::vector<double>& values, double center);

}  // namespace kest::run_folder

#include "outputs/run_folder/continuum_level.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kest::run_folder {

namespace {

// The median absolute deviation of Gaussian noise times this factor is its sigma
// (1 / 0.67449, the inverse of the normal distribution's 75th percentile).
constexpr double mad_to_sigma = 1.4826;
// Clipping limits in robust sigmas below and above the median.
constexpr double clip_below = 2.0;
constexpr double clip_above = 3.0;
// The clipping settles within a few rounds on real spectra; this bound only guards against a
// cycle between two sets.
constexpr int most_rounds = 100;

double median(std::vector<double> values) {
  const std::size_t half = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<long>(half), values.end());
  const double upper = values[half];
  if (values.size() % 2 == 1) return upper;
  const double lower = *std::max_element(values.begin(), values.begin() + static_cast<long>(half));
  return 0.5 * (lower + upper);
}

double robust_spread(const std::vector<double>& values, double center) {
  std::vector<double> deviations;
  deviations.reserve(values.size());
  for (double v : values) deviations.push_back(std::fabs(v - center));
  return mad_to_sigma * median(std::move(deviations));
}

double clipped_median(const std::vector<double>& all) {
  double center = median(all);
  double spread = robust_spread(all, center);
  for (int round = 0; round < most_rounds && spread > 0.0; ++round) {
    std::vector<double> kept;
    for (double v : all) {
      if (v >= center - clip_below * spread && v <= center + clip_above * spread) kept.push_back(v);
    }
    const double next_center = median(kept);
    const double next_spread = robust_spread(kept, next_center);
    if (next_center == center && next_spread == spread) break;
    center = next_center;
    spread = next_spread;
  }
  return center;
}

// A level below this fraction of the largest absolute flux is no continuum: lines ten thousand
// times their continuum belong to an emission-line spectrum on a zero continuum (a template, a
// continuum-subtracted spectrum) whose level is a trace of noise. It also keeps the flux pixels
// of RDF2.txt (100 per model flux unit) far inside the INTEGER range.
constexpr double smallest_level_of_largest_flux = 1e-4;

// Positive, a normal REAL (so that 1 / level is finite in single precision), and not a trace.
bool usable(double level, double largest) {
  return level >= std::numeric_limits<REAL>::min() && level >= smallest_level_of_largest_flux * largest;
}

}  // namespace

ContinuumLevel continuum_level(const std::vector<REAL>& fluxes) {
  const std::vector<double> all(fluxes.begin(), fluxes.end());
  double largest = 0.0;
  for (double v : all) largest = std::max(largest, std::fabs(v));
  const double level = clipped_median(all);
  if (usable(level, largest)) return {to_real(level), ContinuumLevel::Method::clipped_median};
  if (usable(largest, largest)) return {to_real(largest), ContinuumLevel::Method::largest_absolute_flux};
  return {1.0f, ContinuumLevel::Method::unit};
}

const char* describe(ContinuumLevel::Method method) {
  switch (method) {
    case ContinuumLevel::Method::clipped_median: return "the sigma-clipped median of the fluxes";
    case ContinuumLevel::Method::largest_absolute_flux:
      return "the largest absolute flux, as the spectrum has no positive continuum level";
    case ContinuumLevel::Method::unit: return "a stand-in, as all fluxes are 0";
  }
  return "";
}

}  // namespace kest::run_folder

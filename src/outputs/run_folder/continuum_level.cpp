#include "outputs/run_folder/continuum_level.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "outputs/run_folder/robust_statistics.hpp"

namespace kest::run_folder {

namespace {

double clipped_median(const std::vector<double>& all) {
  double center = median(all);
  double spread = robust_spread(all, center);
  for (int round = 0; round < most_clipping_rounds && spread > 0.0; ++round) {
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
  return level >= std::numeric_limits<REAL>::min() && level <= std::numeric_limits<REAL>::max() &&
         level >= smallest_level_of_largest_flux * largest;
}

double largest_absolute(const std::vector<REAL>& fluxes) {
  double largest = 0.0;
  for (const REAL v : fluxes) largest = std::max(largest, std::fabs(to_double(v)));
  return largest;
}

}  // namespace

ContinuumLevel continuum_level(const std::vector<REAL>& fluxes) {
  const std::vector<double> all(fluxes.begin(), fluxes.end());
  const double largest = largest_absolute(fluxes);
  const double level = clipped_median(all);
  if (usable(level, largest)) return {to_real(level), ContinuumLevel::Method::clipped_median};
  if (usable(largest, largest)) return {to_real(largest), ContinuumLevel::Method::largest_absolute_flux};
  return {1.0f, ContinuumLevel::Method::unit};
}

ContinuumLevel fitted_continuum_level(double fitted_at_middle, const std::vector<REAL>& fluxes) {
  if (usable(fitted_at_middle, largest_absolute(fluxes))) {
    return {to_real(fitted_at_middle), ContinuumLevel::Method::fitted_continuum};
  }
  return continuum_level(fluxes);
}

const char* describe(ContinuumLevel::Method method) {
  switch (method) {
    case ContinuumLevel::Method::clipped_median: return "the sigma-clipped median of the fluxes";
    case ContinuumLevel::Method::largest_absolute_flux:
      return "the largest absolute flux, as the spectrum has no positive continuum level";
    case ContinuumLevel::Method::unit: return "a stand-in, as all fluxes are 0";
    case ContinuumLevel::Method::fitted_continuum: return "the fitted continuum at the middle of the spectrum";
  }
  return "";
}

}  // namespace kest::run_folder

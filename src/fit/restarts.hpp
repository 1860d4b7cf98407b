#pragma once
// Restarts: the fit again from starts drawn at random, and the distinct minima the starts meet.
// A fit that ends in the same minimum from every start has found the one minimum within reach;
// starts that end in several tell that chi^2 has local minima (a rough model, a blend that can
// be taken two ways), and the lowest is kept.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fit/parameter_set.hpp"

namespace kest::fit {

// Half the range of a drawn start where a parameter is not bounded on both sides, as a fraction
// of its magnitude.
inline constexpr double restart_spread = 0.3;

// `count` starts of the free parameters, drawn from the seed: each value uniform between the
// bounds where both are finite; otherwise uniform within +-restart_spread * magnitude[j] around
// start[j] (magnitude[j] >= |start[j]|: the value's own magnitude, or that of its scale where
// the value is near zero or, for a shift, the line's width), cut to the bound on either side.
// The uniform deviates are the top 53 bits of std::mt19937_64, whose sequence the C++ standard
// fixes, so a seed draws the same starts on every system.
std::vector<std::vector<double>> draw_starts(const ParameterSet& set, std::span<const double> start,
                                             std::span<const double> magnitude, std::int32_t count,
                                             std::uint64_t seed);

// Where one start ended.
struct Solution {
  std::vector<double> x;
  double chi2 = 0;
  std::vector<double> sigma;  // per free parameter; NaN when undetermined
};

// Groups solutions into distinct minima. Two solutions are one minimum when their chi^2 differ
// by at most chi2_unit (the change of chi^2 that one sigma makes: 1 for a true chi^2, the
// reduced chi^2 when the covariance is scaled by it) and every parameter by at most the larger
// of its two uncertainties (tolerance[j] where neither is determined). Each solution joins the
// first minimum, in order of the lowest chi^2, whose lowest solution it matches. Returns the
// minimum of each solution; minimum 0 holds the lowest chi^2.
std::vector<std::size_t> group_minima(std::span<const Solution> solutions, double chi2_unit,
                                      std::span<const double> tolerance);

}  // namespace kest::fit

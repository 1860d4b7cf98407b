#pragma once
// Bisection for the point where a profile that falls away from its centre crosses a level.
#include <cmath>

#include "engine/real_arithmetic.hpp"

namespace kest::profiles {

inline constexpr REAL bracket_tolerance = 1e-6f;

// Halves the bracket [0, upper] until it is at most 1e-6 (single) wide. ratio(m) is the
// normalised profile at distance m; a value above LEVEL moves the lower end up, any other
// the upper end down. The result is the last midpoint evaluated, not the centre of the final
// bracket.
template <class Ratio>
double bisect_to_level(double upper, REAL LEVEL, Ratio&& ratio) {
  double lower = 0.0;
  double midpoint;
  do {
    midpoint = (upper + lower) * 0.5;
    if (ratio(midpoint) > to_double(LEVEL)) {
      lower = midpoint;
    } else {
      upper = midpoint;
    }
  } while (std::fabs(lower - upper) > to_double(bracket_tolerance));
  return midpoint;
}

}  // namespace kest::profiles

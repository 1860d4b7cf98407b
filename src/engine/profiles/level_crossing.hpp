#pragma once
// The distance from the centre at which a profile that falls monotonically away from its centre
// crosses a level, found by a bracketing root finder: the bracket is widened by doubling until
// the profile lies below the level at its far end, then closed by TOMS 748 (Alefeld, Potra and
// Shi 1995, as Boost.Math implements it) to a relative width of 1e-7. TOMS 748 keeps a bracket
// at every step, so it converges for every continuous profile; it needs no derivative.
#include <boost/math/tools/toms748_solve.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kest::profiles {

// The half widths are stored as REAL (24-bit significand, 6e-8 apart relative): a bracket of
// relative width 1e-7 puts the root within about one REAL spacing.
inline constexpr double level_crossing_relative_width = 1e-7;

// TOMS 748 needs a handful of evaluations per halving of the relative width; 1e-7 of a bracket
// that starts within a factor of 2 of the root takes about a dozen. The limit only guards
// against a profile that is not continuous.
inline constexpr std::uintmax_t level_crossing_max_evaluations = 200;

struct LevelCrossing {
  double distance = 0;       // the crossing: the middle of the final bracket
  double bracket_width = 0;  // the final bracket's width
  std::uintmax_t evaluations = 0;  // profile evaluations, the bracket's doubling included
  bool converged = false;    // false only when the bracket could not be found (no crossing in
                             // the doubles) or the limit was reached
};

// ratio(d): the profile at distance d >= 0, 1 at d = 0, falling towards 0 as d grows.
// level: 0 < level < 1. first_guess: a positive distance of the order of the crossing.
template <class Ratio>
LevelCrossing solve_level_crossing(Ratio&& ratio, double level, double first_guess) {
  LevelCrossing crossing;
  // No distance to double from, or none to reach: nothing is solved.
  if (!(first_guess > 0.0) || !(first_guess <= std::numeric_limits<double>::max()) || !(level > 0.0) ||
      !(level < 1.0)) {
    return crossing;
  }
  const auto above_level = [&](double d) {
    ++crossing.evaluations;
    return ratio(d) - level;
  };
  double lo = 0.0, f_lo = 1.0 - level;
  double hi = first_guess, f_hi = above_level(hi);
  // Widen: every distance passed on the way lies inside the crossing.
  while (f_hi > 0.0) {
    if (hi > std::numeric_limits<double>::max() / 2) return crossing;
    lo = hi;
    f_lo = f_hi;
    hi *= 2.0;
    f_hi = above_level(hi);
  }
  // Narrow: the first guess may lie far beyond the crossing; halving brings the bracket to
  // within a factor of 2 of it before TOMS 748 starts.
  while (lo == 0.0 && f_hi < 0.0 && hi > std::numeric_limits<double>::min()) {
    const double half = hi / 2;
    const double f_half = above_level(half);
    if (f_half > 0.0) {
      lo = half;
      f_lo = f_half;
      break;
    }
    hi = half;
    f_hi = f_half;
  }
  if (f_hi == 0.0) {
    crossing.distance = hi;
    crossing.converged = true;
    return crossing;
  }
  const auto relative_width = [](double a, double b) {
    return std::fabs(a - b) <= level_crossing_relative_width * std::min(std::fabs(a), std::fabs(b));
  };
  std::uintmax_t iterations = level_crossing_max_evaluations;
  const std::pair<double, double> bracket =
      boost::math::tools::toms748_solve(above_level, lo, hi, f_lo, f_hi, relative_width, iterations);
  crossing.distance = 0.5 * (bracket.first + bracket.second);
  crossing.bracket_width = bracket.second - bracket.first;
  crossing.converged = iterations < level_crossing_max_evaluations;
  return crossing;
}

}  // namespace kest::profiles

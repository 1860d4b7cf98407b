#pragma once
// The C library's exp and erf, with the call left out wherever its result is known exactly: the
// same value, bit for bit, for every argument. Most kernel evaluations of a line's far wings
// land there, and the calls cost far more than the comparisons.
//
// The thresholds were found against the C library (glibc) by bisection over the doubles and are
// checked against it, densely around each threshold and sparsely beyond, by
// tests/unit/library_values_tests.cpp: a library that rounds otherwise fails that test.
#include <cmath>

namespace kest {

// exp(x) is exactly +0 for every x at or below -745.13321910194122: there exp(x) lies below
// half the smallest subnormal double, 2^-1075, and rounds to zero. Just above it, exp gives
// 2^-1074.
inline constexpr double exp_is_zero_at_or_below = -0x1.74910d52d3052p+9;

// erf(x) is exactly 1 for every x at or above 5.9215871957945074, and exactly -1 at or below its
// negative: 1 - erf(x) is below half a double spacing of 1 there. Just below it erf gives
// 1 - 2^-53.
inline constexpr double erf_is_one_from = 0x1.7afb48dc96627p+2;

inline double exp_or_zero(double x) { return x <= exp_is_zero_at_or_below ? 0.0 : std::exp(x); }

inline double erf_or_one(double x) {
  if (x >= erf_is_one_from) return 1.0;
  if (x <= -erf_is_one_from) return -1.0;
  return std::erf(x);
}

// exp(-(u*u)), as the profile integrands take it.
inline double exp_of_negative_square(double u) { return exp_or_zero(-(u * u)); }

}  // namespace kest

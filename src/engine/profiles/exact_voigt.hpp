#pragma once
// The exact Voigt line shape (F): the Voigt function H(a, v) = Re w(v + i a) of the Faddeeva
// function w, taken from libcerf at every sample, with no quadrature and no cut-off, and its
// half width solved by a bracketing root finder. The fields and their meaning are those of the
// Voigt shape V: GW = 1/(2 sigma^2) is the Gaussian coefficient and A the damping ratio a.
//
//   p(x) = H(|a|, v)/H(|a|, 0),   v = (x - XC) * sqrt(GW) / H(|a|, 0),
//
// so that the area per unit depth is that of exp(-GW (x - XC)^2) whatever the damping, and
// a = 0 is the Gauss shape. Pure numerics: nothing here reads or writes a file or the console.
#include <cstdint>
#include <span>

#include "engine/parallel_samples.hpp"
#include "engine/profiles/bracketed_half_width.hpp"
#include "engine/profiles/level_crossing.hpp"
#include "engine/real_arithmetic.hpp"

namespace kest {

// H(|a|, v) = Re w(v + i|a|), normalised so that its integral over v is sqrt(pi). libcerf
// raises none of the trapped flags for |a| and |v| up to 1e30 (tests/unit/exact_voigt_tests.cpp
// sweeps them); it raises overflow only for a = 0 and |v| beyond about 1.3e154, or |v| near the
// largest double: far outside any v that REAL fields give (at most about 1e97).
double voigt_function(double a, double v);

// What the profile of one F line needs that does not depend on the sample.
struct ExactVoigtLine {
  double a;             // |A|
  double centre_value;  // H(|a|, 0)
  double root_gw;       // sqrt(GW)
};

ExactVoigtLine exact_voigt_line(REAL GW, REAL A);

// The profile p in double, before it is stored as REAL, at the offset x - XC from the centre.
double exact_voigt_ratio(const ExactVoigtLine& line, double offset);

// The F profile at every X[j] into PROF[j] (X and PROF have the same size), each value
// evaluated in double and stored as REAL; every value is the same for any thread count.
void exact_voigt_profile(REAL GW, REAL A, std::span<const REAL> X, REAL XC, std::span<REAL> PROF,
                         SampleThreads threads = {});

// The first guess of the crossing of LEVEL in v: the Gaussian crossing sqrt(-ln LEVEL) and the
// Lorentz one |a| sqrt(1/LEVEL - 1), combined as Olivero and Longbothum combine the two widths.
// LEVEL = 0 divides by zero (ln 0 and 1/0), as the start formula of the V solver does.
double exact_voigt_first_guess(double level, double a);

// Where H(|a|, v)/H(|a|, 0) falls to level, in v, with the solver's bracket width (in v) and its
// count of profile evaluations. When the first guess is not a finite number (level = 0, below 0
// or above 1: the start formula has raised its fault) no solve is made and the distance is 0.
profiles::LevelCrossing exact_voigt_level_crossing(double level, double a);

// The distance HW from the centre at which the F profile falls to LEVEL (0 < LEVEL < 1, the
// half-depth level PHALF): the crossing in v, then HW = v * H(|a|, 0) / sqrt(GW). LEVEL = 0
// faults in the start formula and GW = 0 in that last division (division by zero, both).
// The half width and the solver's final bracket are in the unit of the wavelengths.
BracketedHalfWidth exact_voigt_halfwidth(REAL LEVEL, REAL GW, REAL A);

}  // namespace kest

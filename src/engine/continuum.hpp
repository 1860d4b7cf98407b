#pragma once
// The continuum: a cubic polynomial in the wavelength divided by 1000.
#include <span>
#include <vector>

#include "engine/real_arithmetic.hpp"

namespace kest {

struct ContinuumCoefficients {
  REAL C0 = 0, C1 = 0, C2 = 0, C3 = 0;
};

// ((C3*t + C2)*t + C1)*t + C0 at t = x * 0.001 (0.001 as REAL), in this nested order, stored as
// REAL: the first product takes t as computed, the later ones t rounded to REAL.
REAL continuum_at(const ContinuumCoefficients& c, REAL x);

// The continuum at every wavelength of the grid.
std::vector<REAL> continuum_over(const ContinuumCoefficients& c, std::span<const REAL> X);

}  // namespace kest

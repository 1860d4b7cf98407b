/*
 * Evaluates the cubic continuum at one wavelength, or over the whole grid, in double and stored as
 * REAL.
 */
#include "engine/continuum.hpp"

#include "engine/constants.hpp"

namespace kest {

REAL continuum_at(const ContinuumCoefficients& c, REAL x) {
  const double t = to_double(x) * to_double(thousandth_real);
  // Later products use t rounded to REAL, while the first uses t as computed, matching the
  // system's arithmetic.
  const double t_real = to_double(to_real(t));
  double v = to_double(c.C3) * t;
  v = (v + to_double(c.C2)) * t_real;
  v = (v + to_double(c.C1)) * t_real;
  return to_real(v + to_double(c.C0));
}

std::vector<REAL> continuum_over(const ContinuumCoefficients& c, std::span<const REAL> X) {
  std::vector<REAL> CONT;
  CONT.reserve(X.size());
  for (const REAL x : X) CONT.push_back(continuum_at(c, x));
  return CONT;
}

}  // namespace kest

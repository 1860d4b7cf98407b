#include "engine/continuum.hpp"

#include "engine/constants.hpp"

namespace kest {

REAL CONTINUUM(const ContinuumCoefficients& c, REAL x) {
  const double t = to_double(x) * to_double(THOUSANDTH_REAL);
  const double t_real = to_double(to_real(t));
  double v = to_double(c.C3) * t;
  v = (v + to_double(c.C2)) * t_real;
  v = (v + to_double(c.C1)) * t_real;
  return to_real(v + to_double(c.C0));
}

std::vector<REAL> CONTINUUM_OVER(const ContinuumCoefficients& c, std::span<const REAL> X) {
  std::vector<REAL> CONT;
  CONT.reserve(X.size());
  for (const REAL x : X) CONT.push_back(CONTINUUM(c, x));
  return CONT;
}

}  // namespace kest

// The Voigt profile at the samples, normalised to 1 at the line centre and cut to 0 in the far
// wings.
#include <algorithm>

#include "engine/profiles/profiles.hpp"
#include "engine/profiles/voigt_quadrature.hpp"

namespace kest {

void VOIGT_PROFILE(REAL GW, REAL A, std::span<const REAL> X, REAL XC, std::span<REAL> PROF) {
  const profiles::VoigtQuadrature<profiles::VOIGT_PROFILE_HALF_INTERVALS> quadrature(A);
  const double QCEN = quadrature.integral(0.0);

  const std::size_t count = std::min(X.size(), PROF.size());
  if (count == 0) return;
  const double scale = profiles::voigt_v_scale(GW, QCEN);
  const double cut = 0.001 * QCEN;
  for (std::size_t i = 0; i < count; ++i) {
    const double VOIGT_V = scale * (to_double(X[i]) - to_double(XC));
    double p = quadrature.integral(VOIGT_V) / QCEN;
    if (p <= cut) p = 0.0;
    PROF[i] = to_real(p);
  }
}

}  // namespace kest

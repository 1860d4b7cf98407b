// The Voigt profile at the samples, normalised to 1 at the line centre and cut to 0 in the far
// wings.
#include <algorithm>

#include "engine/profiles/profiles.hpp"
#include "engine/profiles/voigt_quadrature.hpp"

namespace kest {

namespace {
// Profile values at or below this fraction of QCEN (not of the profile's peak of 1) are cut to
// 0: main10's own cut, on which the model's far wings depend (a relative level of about 0.003
// for a near 0; docs/precision.md).
constexpr double voigt_cut_fraction = 0.001;
}  // namespace

void VOIGT_PROFILE(REAL GW, REAL A, std::span<const REAL> X, REAL XC, std::span<REAL> PROF,
                   SampleThreads threads) {
  const profiles::VoigtQuadrature<profiles::voigt_profile_half_intervals> quadrature(A);
  const double QCEN = quadrature.integral(0.0);

  const std::size_t count = std::min(X.size(), PROF.size());
  if (count == 0) return;
  const double scale = profiles::voigt_v_scale(GW, QCEN);
  const double cut = voigt_cut_fraction * QCEN;
  for_each_sample(count, threads, [&](std::size_t i) {
    const double VOIGT_V = scale * (to_double(X[i]) - to_double(XC));
    double p = quadrature.integral(VOIGT_V) / QCEN;
    if (p <= cut) p = 0.0;
    PROF[i] = to_real(p);
  });
}

}  // namespace kest

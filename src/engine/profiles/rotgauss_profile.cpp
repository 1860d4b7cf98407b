// The rotation-broadened Gauss profile at the samples, normalised by its centre integral held
// as REAL.
#include <algorithm>

#include "engine/profiles/profiles.hpp"
#include "engine/profiles/rotgauss_quadrature.hpp"

namespace kest {

Quadrature ROTGAUSS_PROFILE(REAL VSINI, REAL SIGMA, std::span<const REAL> X, REAL XC,
                            std::span<REAL> PROF, SampleThreads threads) {
  const profiles::RotGaussScales scales = profiles::rotgauss_scales(VSINI, SIGMA, XC);
  const profiles::RotGaussQuadrature<profiles::rotgauss_half_intervals> quadrature(scales.ROT_B);
  const std::optional<double> centre = quadrature.integral(0.0);
  if (!centre) return Quadrature::negative_rotgauss_integrand;
  const REAL RCEN = to_real(*centre);

  // The samples share the centre's B, whose sign alone makes the integrand negative: with
  // B >= 0 every kernel value is >= 0 (erf does not decrease), so no sample integral is empty.
  const std::size_t count = std::min(X.size(), PROF.size());
  for_each_sample(count, threads, [&](std::size_t j) {
    const double ROT_U = (to_double(X[j]) - to_double(XC)) / scales.s;
    PROF[j] = to_real(quadrature.integral(ROT_U).value_or(0.0) / to_double(RCEN));
  });
  return Quadrature::ok;
}

}  // namespace kest

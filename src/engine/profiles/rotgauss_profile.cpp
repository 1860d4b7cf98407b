// The rotation-broadened Gauss profile at the samples, normalised by its centre integral held
// as REAL.
#include <algorithm>

#include "engine/profiles/profiles.hpp"
#include "engine/profiles/rotgauss_quadrature.hpp"
#include "engine/parallel_samples.hpp"

namespace kest {

void ROTGAUSS_PROFILE(REAL VSINI, REAL SIGMA, std::span<const REAL> X, REAL XC,
                      std::span<REAL> PROF) {
  const profiles::RotGaussScales scales = profiles::rotgauss_scales(VSINI, SIGMA, XC);
  const profiles::RotGaussQuadrature<profiles::ROTGAUSS_HALF_INTERVALS> quadrature(scales.ROT_B);
  const REAL RCEN = to_real(quadrature.integral(0.0));

  const std::size_t count = std::min(X.size(), PROF.size());
  FOR_EACH_SAMPLE(count, [&](std::size_t j) {
    const double ROT_U = (to_double(X[j]) - to_double(XC)) / scales.s;
    PROF[j] = to_real(quadrature.integral(ROT_U) / to_double(RCEN));
  });
}

}  // namespace kest

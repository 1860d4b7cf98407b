// The rotation-broadened Gauss profile at the samples, normalised by its centre integral held
// as REAL.
#include <algorithm>

#include "profiles/profiles.hpp"
#include "profiles/rotgauss_quadrature.hpp"

namespace kest {

void ROTGAUSS_PROFILE(float VSINI, float SIGMA, std::span<const float> X, float XC,
                      std::span<float> PROF) {
  const profiles::RotGaussScales scales = profiles::rotgauss_scales(VSINI, SIGMA, XC);
  const profiles::RotGaussQuadrature<profiles::ROTGAUSS_HALF_INTERVALS> quadrature(scales.ROT_B);
  const float RCEN = static_cast<float>(quadrature.integral(0.0));

  const std::size_t count = std::min(X.size(), PROF.size());
  for (std::size_t j = 0; j < count; ++j) {
    const double ROT_U = (static_cast<double>(X[j]) - static_cast<double>(XC)) / scales.s;
    PROF[j] = static_cast<float>(quadrature.integral(ROT_U) / static_cast<double>(RCEN));
  }
}

}  // namespace kest

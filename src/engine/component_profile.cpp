#include "engine/component_profile.hpp"

#include "engine/line_shape.hpp"
#include "engine/profiles/profiles.hpp"

namespace kest {

bool HAS_INTEGRAL_PROFILE(const Code& SHAPE) { return SHAPE == "V" || SHAPE == "M"; }

ComponentProfile COMPONENT_PROFILE(const ComponentRecord& r, std::span<const REAL> X) {
  ComponentProfile profile;
  if (!HAS_PROFILE(r.SHAPE)) return profile;
  profile.PV.resize(X.size());
  const REAL XC = LINE_CENTRE(r);
  if (r.SHAPE == "V") {
    VOIGT_PROFILE(r.WIDTH, r.WIDTH2, X, XC, profile.PV);
  } else if (r.SHAPE == "M") {
    try {
      ROTGAUSS_PROFILE(r.WIDTH, r.WIDTH2, X, XC, profile.PV);
    } catch (const NegativeRotGaussIntegrand&) {
      profile.PV.clear();
      profile.negative_rotgauss_integrand = true;
    }
  } else {
    for (std::size_t i = 0; i < X.size(); ++i) {
      profile.PV[i] = LINE_SHAPE(r.SHAPE, r.WIDTH, r.WIDTH2, XC, X[i]);
    }
  }
  return profile;
}

}  // namespace kest

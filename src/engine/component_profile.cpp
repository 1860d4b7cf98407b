/*
 * Fills the per-sample profile PV of one applied component by dispatching on its shape: the four
 * half-width shapes go to their own profile routines, R, G and L to LINE_SHAPE sample by sample.
 * needs_profile tells the caller whether to build it at all.
 */
#include "engine/component_profile.hpp"

#include "engine/line_shape.hpp"
#include "engine/profiles/exact_voigt.hpp"
#include "engine/profiles/limb_darkened_rotation.hpp"

namespace kest {

bool needs_profile(const Component& c) { return changes_model(c.kind) || has_half_width(c.shape); }

ComponentProfile component_profile(const Component& c, std::span<const REAL> X, SampleThreads threads) {
  ComponentProfile profile;
  // The settled record is used, so WIDTH is already converted and a V record outside the Voigt
  // limits already reads as G or L.
  const ComponentRecord& r = c.settled;
  const REAL XC = line_centre(r);
  switch (c.shape) {
    case Shape::voigt:
      profile.PV.resize(X.size());
      VOIGT_PROFILE(r.WIDTH, r.WIDTH2, X, XC, profile.PV, threads);
      break;
    case Shape::rotation_gauss:
      profile.PV.resize(X.size());
      profile.quadrature = ROTGAUSS_PROFILE(r.WIDTH, r.WIDTH2, X, XC, profile.PV, threads);
      // A failed rotation-Gauss quadrature leaves PV empty, so no partial values reach the model.
      if (profile.quadrature != Quadrature::ok) profile.PV.clear();
      break;
    case Shape::exact_voigt:
      profile.PV.resize(X.size());
      exact_voigt_profile(r.WIDTH, r.WIDTH2, X, XC, profile.PV, threads);
      break;
    case Shape::limb_darkened:
      profile.PV.resize(X.size());
      limb_darkened_profile(r.WIDTH, r.WIDTH2, r.EXTRA1, X, XC, profile.PV, threads);
      break;
    case Shape::rotation:
    case Shape::gauss:
    case Shape::lorentz:
      profile.PV.resize(X.size());
      for (std::size_t i = 0; i < X.size(); ++i) profile.PV[i] = LINE_SHAPE(c.shape, r.WIDTH, r.WIDTH2, XC, X[i]);
      break;
    // No profile: PV stays empty and quadrature stays ok.
    case Shape::none: break;
  }
  return profile;
}

}  // namespace kest

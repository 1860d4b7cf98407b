#pragma once
// The profile of one component at every sample, normalised to 1 at the line centre: the
// values PV that the model update multiplies into or adds to the model.
#include <span>
#include <vector>

#include "engine/component_sequence.hpp"
#include "engine/profiles/profiles.hpp"

namespace kest {

struct ComponentProfile {
  std::vector<REAL> PV;  // one value per sample; empty for a shape without a profile
  Quadrature quadrature = Quadrature::ok;  // not ok: the profile has no values
};

// The profile of an applied component at the wavelengths X: V from the Voigt profile, M from
// the rotation-Gauss profile, F from the exact Voigt profile, D from the limb-darkened rotation
// profile, R, G and L from LINE_SHAPE, at the line centre SHIFT + WAVE0.
ComponentProfile component_profile(const Component& c, std::span<const REAL> X, SampleThreads threads = {});

// True when the run computes the component's profile: it changes the model, or its shape has a
// half width (a record of kind S of such a shape computes its profile too).
bool needs_profile(const Component& c);

}  // namespace kest

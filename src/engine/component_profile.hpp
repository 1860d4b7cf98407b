#pragma once
// The profile of one component at every sample, normalised to 1 at the line centre: the
// values PV that the model update multiplies into or adds to the model.
#include <span>
#include <vector>

#include "engine/component_record.hpp"

namespace kest {

struct ComponentProfile {
  std::vector<REAL> PV;  // one value per sample; empty for a shape without a profile
  // The rotation-Gauss integrand came out negative (an odd number of VSINI, SIGMA and the line
  // centre are negative): the profile has no values.
  bool negative_rotgauss_integrand = false;
};

// The profile of a settled record (SETTLE_COMPONENT) at the wavelengths X: V from the Voigt
// profile, M from the rotation-Gauss profile, R, G and L from LINE_SHAPE, at the line centre
// SHIFT + WAVE0.
ComponentProfile COMPONENT_PROFILE(const ComponentRecord& settled, std::span<const REAL> X);

// True for the shapes whose profile comes from an integral (V and M): evaluated even for a
// record of kind S, and with a half width to solve.
bool HAS_INTEGRAL_PROFILE(const Code& SHAPE);

}  // namespace kest

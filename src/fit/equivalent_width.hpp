#pragma once
// The equivalent width of one component alone on the continuum, in the wavelength unit: the
// component is applied to the continuum CONT by itself (as main10 applies it), giving A, and
// the integral of (CONT - A)/CONT over the wavelength is taken by the trapezoid rule over the
// samples sorted by wavelength. For an absorption this is the integral of 1 - e (positive);
// for an emission the integral of -d/CONT (negative).
#include <optional>
#include <span>

#include "engine/component_sequence.hpp"

namespace kest::fit {

// Nothing when the continuum is zero at some sample.
std::optional<double> equivalent_width(const Component& c, std::span<const REAL> PV, std::span<const REAL> X,
                                       std::span<const REAL> CONT);

}  // namespace kest::fit

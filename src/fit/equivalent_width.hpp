#pragma once
// The equivalent width of one component alone on the continuum, in the wavelength unit: the
// component is applied to the continuum CONT by itself (as main10 applies it), giving A, and
// the integral of (CONT - A)/CONT over the wavelength is taken by the trapezoid rule over the
// samples sorted by wavelength. For an absorption this is the integral of 1 - e (positive);
// for an emission the integral of -d/CONT (negative).
#include <optional>
#include <cstddef>
#include <span>
#include <vector>

#include "engine/component_sequence.hpp"

namespace kest::fit {

// The indices of the samples in order of wavelength (equal wavelengths in file order).
std::vector<std::size_t> wavelength_order(std::span<const REAL> X);

// Nothing when the continuum is zero at some sample.
std::optional<double> equivalent_width(const Component& c, std::span<const REAL> PV, std::span<const REAL> X,
                                       std::span<const REAL> CONT);

}  // namespace kest::fit

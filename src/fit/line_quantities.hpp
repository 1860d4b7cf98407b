#pragma once
// The quantities of one fitted component in the astronomer's terms, at one point of the fit:
// its centre and radial velocity, its full width at half maximum, its equivalent width and, for
// an emission, its flux. Each is a function of the component's settled record, its profile and
// the continuum, so that line_uncertainties.hpp can take its derivatives by the fit's own finite
// differences.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/component_sequence.hpp"

namespace kest::fit {

// The speed of light in km/s (exact by the definition of the metre) for the velocities of the
// report. main10's own rotation broadening takes 300000 km/s; the report's velocities are the
// astronomer's, so they take the exact value.
inline constexpr double light_speed_km_s = 299792.458;

enum class LineQuantity : std::uint8_t { centre, velocity, fwhm, fwhm_velocity, equivalent_width, flux };
inline constexpr std::size_t line_quantity_count = 6;

// Their names in fit-report.json (each with NAME_sigma beside it).
inline constexpr std::array<std::pair<LineQuantity, const char*>, line_quantity_count> line_quantity_names{{
    {LineQuantity::centre, "centre"},
    {LineQuantity::velocity, "velocity"},
    {LineQuantity::fwhm, "fwhm"},
    {LineQuantity::fwhm_velocity, "fwhm_velocity"},
    {LineQuantity::equivalent_width, "equivalent_width"},
    {LineQuantity::flux, "flux"},
}};

// One value per LineQuantity; NaN where the quantity is not defined (an equivalent width on a
// continuum that is zero at some sample; the flux of an absorption; a width that cannot be found).
using LineValues = std::array<double, line_quantity_count>;

inline double& at(LineValues& v, LineQuantity q) { return v[static_cast<std::size_t>(q)]; }
inline double at(const LineValues& v, LineQuantity q) { return v[static_cast<std::size_t>(q)]; }

// The profile value at which the component alone has half its central depth (an absorption:
// 1 - exp(-TAU p)) or height (an emission: AMPL (1 - exp(-TAU p)), or AMPL0 p when TAU is zero),
// for a profile whose central value is p0: -ln(1 - (1 - exp(-TAU p0))/2)/TAU, p0/2 when TAU is
// zero. Both depth and height are increasing functions of p alone, so the same level serves.
double half_maximum_level(double TAU, double p0);

// The full width at half maximum of the component alone, in the wavelength unit: the distance
// between the wavelengths on either side of the line centre where its profile falls to
// half_maximum_level. Each is found among the REAL wavelengths (the profile is evaluated there,
// as main10 evaluates it) by bisection and placed between the last two by linear interpolation.
// NaN when the profile does not fall to the level within the line centre's own magnitude.
double full_width_at_half_maximum(const Component& c);

// Every quantity of an applied component at one point: centre WAVE0 + SHIFT; velocity
// c SHIFT/WAVE0 (km/s); fwhm and fwhm_velocity = c fwhm/centre; the equivalent width
// (equivalent_width.hpp; NaN where the continuum is zero at some sample, and for a record
// that does not change the model); the flux of an emission, QPERF times the integral of its
// height above the continuum over the samples sorted by wavelength (trapezoid rule), in the
// observed flux unit times the wavelength unit. PV: the component's profile at X (empty when
// none was computed).
LineValues line_values(const Component& c, std::span<const REAL> PV, std::span<const REAL> X,
                       std::span<const REAL> CONT, double QPERF);

}  // namespace kest::fit

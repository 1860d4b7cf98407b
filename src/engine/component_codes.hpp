#pragma once
// The code letters of a component record parsed into enumerations, once per record, so that
// every rule that depends on a kind or a shape is a switch the compiler checks for a forgotten
// case. The record keeps its letters (ComponentRecord::KIND, SHAPE) for the reports, and for the
// next record, which carries them over.
#include <cstdint>

#include "engine/fixed_text.hpp"

namespace kest {

// KIND, compared with upper-case letters exactly.
enum class Kind : std::uint8_t {
  absorption,     // A: multiplies the model by exp(-TAU p); sets PHALF
  emission,       // E: adds AMPL (1 - exp(-TAU p)), or AMPL0 p when TAU is zero; sets PHALF
  profile_only,   // S: its profile and half width only; the model and PHALF stay
  skipped,        // I: counted, then passed over
  end_of_list,    // W: counted, then ends the list
  other_emission  // any other character: an emission that leaves PHALF as it was
};

// SHAPE, compared with upper-case letters exactly after the one fold "v" -> "V".
enum class Shape : std::uint8_t {
  rotation,        // R: half ellipse; WIDTH v sin i (km/s)
  gauss,           // G: WIDTH sigma
  lorentz,         // L: WIDTH sigma
  voigt,           // V: WIDTH sigma, WIDTH2 damping ratio a; Simpson quadrature
  rotation_gauss,  // M: WIDTH v sin i (km/s), WIDTH2 sigma; uniformly bright disc
  exact_voigt,     // F: as V (WIDTH sigma, WIDTH2 a), from the Faddeeva function, every sample
  limb_darkened,   // D: as M (WIDTH v sin i, WIDTH2 sigma), limb-darkened disc, EXTRA1 epsilon
  none             // any other character: no profile
};

Kind kind_of(const Code& KIND);
Shape shape_of(const Code& SHAPE);

// The shapes whose WIDTH is a Gaussian sigma, turned into 1/(2 sigma^2) when the record is
// prepared: G, L, V and F.
bool width_is_gaussian_sigma(Shape shape);

// The shapes whose profile is computed as a whole and that have a half width to solve (V, M, F,
// D): a record of kind S still computes both.
bool has_half_width(Shape shape);

// The shapes that read WIDTH2 (V, F: the damping ratio; M, D: the Gaussian sigma) and EXTRA1
// (D: the limb-darkening coefficient epsilon).
bool reads_width2(Shape shape);
bool reads_extra1(Shape shape);

// The kinds that change the model: every applied kind but S.
bool changes_model(Kind kind);
// The kinds that set the half-depth level PHALF: A and E.
bool sets_half_depth_level(Kind kind);

}  // namespace kest

#pragma once
// A component record: the 13 fields of one line component of fsm.txt, and what the run does to
// them before the component is applied. A record's fields carry over to the next record for
// every field that the next record's text does not hold, with the changes made here.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/component_codes.hpp"
#include "engine/fixed_text.hpp"
#include "engine/real_arithmetic.hpp"

namespace kest {

struct ComponentRecord {
  Code KIND;          // A absorption, E emission, S profile and half width only, I skipped,
                      // W end of the list; any other character is an emission (Kind)
  Code SHAPE;         // R, G, L, V, M (Shape)
  Code CODE3;         // no effect
  REAL WIDTH = 0;     // G, L, V: sigma (wavelength unit), converted to 1/(2 sigma^2);
                      // R: v sin i (km/s), converted to the half-width in wavelength;
                      // M: v sin i (km/s), unchanged
  REAL WIDTH2 = 0;    // V: damping ratio a; M: Gaussian sigma (wavelength unit); else none
  REAL TAU = 0;       // optical depth at the line centre
  REAL AMPL = 0;      // emission amplitude where the line is optically thick
  REAL AMPL0 = 0;     // emission amplitude per unit profile when TAU is zero
  REAL SHIFT = 0;     // shift of the line centre from WAVE0
  Code CODE4;         // no effect
  REAL WAVE0 = 0;     // rest wavelength
  REAL EXTRA1 = 0;    // no effect
  REAL EXTRA2 = 0;    // no effect
};

// The 13 fields, in the order of the record.
enum class ComponentField : std::uint8_t {
  KIND, SHAPE, CODE3, WIDTH, WIDTH2, TAU, AMPL, AMPL0, SHIFT, CODE4, WAVE0, EXTRA1, EXTRA2
};
inline constexpr std::size_t component_fields = 13;

// The REAL variable of a numeric field; nullptr for the one-character fields.
REAL* numeric_field(ComponentRecord& r, ComponentField field);
const REAL* numeric_field(const ComponentRecord& r, ComponentField field);
// The text variable of a one-character field; nullptr for the numeric fields.
Code* code_field(ComponentRecord& r, ComponentField field);

// Which fields a record's text holds: a read assigns those and leaves the others as the record
// before left them.
using HeldFields = std::array<bool, component_fields>;
// Copies the held fields of `values` over `record`.
void take_held_fields(const ComponentRecord& values, const HeldFields& held, ComponentRecord& record);

// The Voigt limits of VoigtFtn.txt: a V record whose damping ratio lies below VLO becomes a G
// record, one above VHI an L record.
struct VoigtLimits {
  REAL VLO = 0, VHI = 0;
};

// The line centre SHIFT + WAVE0, as REAL.
REAL line_centre(const ComponentRecord& r);

// Done to every record right after it is read, whatever its kind: the shape "v" becomes "V";
// WIDTH becomes WIDTH * WAVE0 / c for R (the rotational half-width) and 1/(2 WIDTH^2) for G, L
// and V (a zero WIDTH divides by zero).
void prepare_component(ComponentRecord& r);

// Done to a record when it is applied, before its profile: an absorption sets AMPL to 0 and
// AMPL0 to TAU; a V record whose WIDTH2 lies outside [VLO, VHI] becomes G (below) or L (above;
// tested second, so it wins when VLO > VHI). Doing it twice changes nothing more.
void settle_component(ComponentRecord& r, const VoigtLimits& limits);

}  // namespace kest

#pragma once
// A component record: the 13 fields of one line component of fsm.txt, and what the run does to
// them before the component is applied. A record's fields carry over to the next record for
// every field that the next record's text does not hold, with the changes made here.

#include "engine/real_arithmetic.hpp"
#include "engine/fixed_text.hpp"

namespace kest {

struct ComponentRecord {
  Code KIND;          // A absorption, E emission, S profile and half width only, I skipped,
                      // W end of the list; any other character is an emission
  Code SHAPE;         // R rotation, G Gauss, L Lorentz, V Voigt, M rotation-broadened Gauss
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

// The Voigt limits of VoigtFtn.txt: a V record whose damping ratio lies below VLO becomes a G
// record, one above VHI an L record.
struct VoigtLimits {
  REAL VLO = 0, VHI = 0;
};

// The line centre SHIFT + WAVE0, as REAL.
REAL LINE_CENTRE(const ComponentRecord& r);

// Done to every record right after it is read, whatever its kind: the shape "v" becomes "V";
// WIDTH becomes WIDTH * WAVE0 / c for R (the rotational half-width) and 1/(2 WIDTH^2) for G, L
// and V (a zero WIDTH divides by zero).
void PREPARE_COMPONENT(ComponentRecord& r);

// True for the shapes that have a profile: R, G, L, V and M.
bool HAS_PROFILE(const Code& SHAPE);
// True for the kinds that change the model: every kind but S (I and W are never applied).
bool CHANGES_MODEL(const Code& KIND);
// True when applying the record would be refused: it changes the model, but its shape has no
// profile.
bool UNKNOWN_SHAPE(const ComponentRecord& r);

// Done to a record when it is applied, before its profile: an absorption sets AMPL to 0 and
// AMPL0 to TAU; a V record whose WIDTH2 lies outside [VLO, VHI] becomes G (below) or L (above;
// tested second, so it wins when VLO > VHI). Doing it twice changes nothing more.
void SETTLE_COMPONENT(ComponentRecord& r, const VoigtLimits& limits);

}  // namespace kest

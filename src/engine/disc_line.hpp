#pragma once
// The tabulated disc line: a piecewise-linear look-up, zero outside the table, added to the
// model before (mode "1") or after (mode "2") the line components.
#include <span>
#include <vector>

#include "engine/real_arithmetic.hpp"
#include "engine/fixed_text.hpp"

namespace kest {

struct DiscLine {
  Code DISC_MODE;              // "1": before the components, "2": after them, else none
  std::vector<REAL> DISC_X;    // abscissae, in any order (an ascending table is searched faster)
  std::vector<REAL> DISC_Y;    // values at the abscissae
  double DISC_SHIFT = 0;       // subtracted from the observed wavelength before the look-up
  double DISC_SCALE = 0;       // applied to the looked-up value

  bool before_components() const { return DISC_MODE == "1"; }
  bool after_components() const { return DISC_MODE == "2"; }
};

// Value of the table at x. DISC_X and DISC_Y hold the same number (at least 1) of entries; the
// search runs linearly from the start on every call.
double DISC_LOOKUP(REAL x, std::span<const REAL> DISC_X, std::span<const REAL> DISC_Y);

// MODEL(i) += DISC_LOOKUP(X(i) - DISC_SHIFT) * DISC_SCALE for every sample, each stored as REAL.
void add_disc_line(const DiscLine& disc, std::span<const REAL> X, std::span<REAL> MODEL);

}  // namespace kest

#pragma once
// The simple line shapes, each 1 at the line centre: R (rotation, a half ellipse of half-width
// WIDTH), L (Lorentz) and G (Gauss) with WIDTH = 1/(2 sigma^2).
#include "engine/real_arithmetic.hpp"
#include "engine/fixed_text.hpp"

namespace kest {

// Profile value at XI of a line centred at XC. WIDTH2 has no effect on these shapes. A shape
// other than R, L and G has no profile: records of such shapes are refused before they change
// the model, and the value here is 0.
REAL LINE_SHAPE(const Code& SHAPE, REAL WIDTH, REAL WIDTH2, REAL XC, REAL XI);

}  // namespace kest

#pragma once
// The simple line shapes, each 1 at the line centre: R (rotation, a half ellipse of half-width
// WIDTH), L (Lorentz) and G (Gauss) with WIDTH = 1/(2 sigma^2).
#include "engine/component_codes.hpp"
#include "engine/real_arithmetic.hpp"

namespace kest {

// Profile value at XI of a line centred at XC, for the shapes R, L and G (0 for any other).
// WIDTH2 has no effect on these shapes.
REAL LINE_SHAPE(Shape SHAPE, REAL WIDTH, REAL WIDTH2, REAL XC, REAL XI);

}  // namespace kest

#pragma once
// The simple line shapes, each 1 at the line centre: R (rotation, a half ellipse of half-width
// WIDTH), L (Lorentz) and G (Gauss) with WIDTH = 1/(2 sigma^2).
#include "record_io/fixed_text.hpp"

namespace kest {

// Profile value at XI of a line centred at XC. WIDTH2 has no effect on these shapes. A shape
// other than R, L and G has no profile: the component loop refuses such records before
// applying them, and the value here is 0.
float LINE_SHAPE(const Code& SHAPE, float WIDTH, float WIDTH2, float XC, float XI);

}  // namespace kest

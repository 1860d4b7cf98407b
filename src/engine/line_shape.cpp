/*
 * Evaluates the closed-form R, L and G shapes at one sample: the offset is taken in double, each
 * value is formed in double and stored as REAL, and every other shape gives 0.
 */
#include "engine/line_shape.hpp"

#include <cmath>

#include "engine/constants.hpp"
#include "engine/library_values.hpp"

namespace kest {

REAL LINE_SHAPE(Shape SHAPE, REAL WIDTH, REAL /*WIDTH2*/, REAL XC, REAL XI) {
  const double D = to_double(XI) - to_double(XC);
  switch (SHAPE) {
    case Shape::rotation: {
      const double U = D / to_double(WIDTH);
      const REAL U2 = to_real(U * U);
      // U2 is rounded to REAL before the test, so an offset just inside WIDTH whose square rounds
      // to 1 gives 0.
      return U2 < 1.0f ? to_real(std::sqrt(1.0 - to_double(U2))) : 0.0f;
    }
    case Shape::lorentz: return to_real(1.0 / (1.0 + to_double(PI) * to_double(WIDTH) * D * D));
    case Shape::gauss: return to_real(exp_or_zero(-(to_double(WIDTH) * D * D)));
    case Shape::voigt:
    case Shape::rotation_gauss:
    case Shape::exact_voigt:
    case Shape::limb_darkened:
    case Shape::none: break;
  }
  return 0.0f;
}

}  // namespace kest

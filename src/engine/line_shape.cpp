#include "engine/line_shape.hpp"

#include <cmath>

#include "engine/constants.hpp"
#include "engine/library_values.hpp"

namespace kest {

REAL LINE_SHAPE(const Code& SHAPE, REAL WIDTH, REAL /*WIDTH2*/, REAL XC, REAL XI) {
  const double D = to_double(XI) - to_double(XC);
  if (SHAPE == "R") {
    const double U = D / to_double(WIDTH);
    const REAL U2 = to_real(U * U);
    return U2 < 1.0f ? to_real(std::sqrt(1.0 - to_double(U2))) : 0.0f;
  }
  if (SHAPE == "L") return to_real(1.0 / (1.0 + to_double(PI_REAL) * to_double(WIDTH) * D * D));
  if (SHAPE == "G") return to_real(EXP(-(to_double(WIDTH) * D * D)));
  return 0.0f;
}

}  // namespace kest

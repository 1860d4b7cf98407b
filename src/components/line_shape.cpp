/*
 * Evaluates the three closed-form line profiles, each 1 at XC, in double from the offset XI - XC,
 * returned as float.
 */
#include "components/line_shape.hpp"

#include <cmath>

namespace kest {

float LINE_SHAPE(const Code& SHAPE, float WIDTH, float /*WIDTH2*/, float XC, float XI) {
  constexpr double PI_REAL = double(3.1415927f);
  const double D = double(XI) - double(XC);
  if (SHAPE == "R") {
    const double U = D / double(WIDTH);
    const float U2 = float(U * U);
    // An offset of half of WIDTH gives U2 = 0.25 and sqrt(0.75) ≈ 0.866; at or beyond WIDTH the
    // profile is 0.
    return U2 < 1.0f ? float(std::sqrt(1.0 - double(U2))) : 0.0f;
  }
  if (SHAPE == "L") return float(1.0 / (1.0 + PI_REAL * double(WIDTH) * D * D));
  if (SHAPE == "G") return float(std::exp(-(double(WIDTH) * D * D)));
  return 0.0f;
}

}  // namespace kest

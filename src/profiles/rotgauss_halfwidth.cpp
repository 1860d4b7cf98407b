// Half width of a rotation-Gauss line at a given relative level: Newton-Raphson steps while the
// iterate stays inside the level point, bisection from the first iterate beyond it.
#include <cmath>

#include "profiles/level_bisection.hpp"
#include "profiles/profiles.hpp"
#include "profiles/rotgauss_quadrature.hpp"

namespace kest {

namespace {
constexpr std::int32_t NEWTON_STEP_LIMIT = 15;
constexpr float NEWTON_TOLERANCE = 1e-8f;
}  // namespace

HalfWidthOutcome ROTGAUSS_HALFWIDTH(float LEVEL, float& HW, float VSINI, float SIGMA, float XC) {
  const float SLOPE_SCALE = SIGMA;
  const profiles::RotGaussScales scales = profiles::rotgauss_scales(VSINI, SIGMA, XC);
  const profiles::RotGaussQuadrature<profiles::ROTGAUSS_HALF_INTERVALS> quadrature(scales.ROT_B);
  const double RCEN = quadrature.integral(0.0);
  const auto ratio = [&](double distance) {
    return quadrature.integral(distance / scales.s) / RCEN;
  };

  std::int32_t count = 0;
  for (;;) {
    const double ROT_U = static_cast<double>(HW) / scales.s;
    const double P = quadrature.integral(ROT_U);
    if (P / RCEN < static_cast<double>(LEVEL)) {
      // HW lies beyond the level point.
      const double upper = std::fabs(static_cast<double>(HW));
      HW = static_cast<float>(profiles::BISECT_TO_LEVEL(upper, LEVEL, ratio));
      return {true, count};
    }
    const double D = quadrature.slope_integral(ROT_U, SLOPE_SCALE);
    const float previous = HW;
    ++count;
    HW = static_cast<float>(static_cast<double>(HW) - (P - static_cast<double>(LEVEL) * RCEN) / D);
    if (count >= NEWTON_STEP_LIMIT) {
      HW = 0.0f;
      return {false, count};
    }
    const float change =
        static_cast<float>(std::fabs(static_cast<double>(HW) - static_cast<double>(previous)));
    if (!(change > NEWTON_TOLERANCE)) return {true, count};
  }
}

}  // namespace kest

// Newton-Raphson solve for the half width of a Voigt line at a given relative level.
#include <cmath>

#include "profiles/profiles.hpp"
#include "profiles/voigt_quadrature.hpp"

namespace kest {

namespace {
constexpr std::int32_t NEWTON_STEP_LIMIT = 15;
constexpr float VOIGT_TOLERANCE = 1e-6f;
}  // namespace

HalfWidthOutcome VOIGT_HALFWIDTH(float LEVEL, float& HW, float GW, float A, float /*XC*/,
                                 VoigtStepSink& steps) {
  // The level refers to the 2000-interval centre value of the profile, while every step
  // integrates with 400 intervals.
  const double QCEN =
      profiles::VoigtQuadrature<profiles::VOIGT_PROFILE_HALF_INTERVALS>(A).integral(0.0);
  const profiles::VoigtQuadrature<profiles::VOIGT_STEP_HALF_INTERVALS> step_rule(A);

  std::int32_t count = 0;
  const double scale = profiles::voigt_v_scale(GW, QCEN);
  const float SLOPE_SCALE = static_cast<float>(scale);
  for (;;) {
    const double VOIGT_V = scale * static_cast<double>(HW);
    const double F = step_rule.integral(VOIGT_V);
    const double G = step_rule.slope_integral(VOIGT_V, SLOPE_SCALE);
    const float previous = HW;
    ++count;
    HW = static_cast<float>(static_cast<double>(HW) - (F - static_cast<double>(LEVEL) * QCEN) / G);
    if (count >= NEWTON_STEP_LIMIT) {
      HW = 0.0f;
      return {false, count};
    }
    const float change =
        static_cast<float>(std::fabs(static_cast<double>(HW) - static_cast<double>(previous)));
    steps.step(HW, change);
    if (!(change > VOIGT_TOLERANCE)) return {true, count};
  }
}

}  // namespace kest

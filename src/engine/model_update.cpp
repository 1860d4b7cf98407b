#include "engine/model_update.hpp"

#include <algorithm>
#include <cmath>

#include "engine/library_values.hpp"

namespace kest {

void update_model(const Component& c, std::span<const REAL> PV, std::span<REAL> MODEL) {
  const ComponentRecord& r = c.settled;
  const bool absorption = c.kind == Kind::absorption;
  // An emission of optical depth 0 adds AMPL0 times the profile: no exponential at all.
  const bool linear_emission = !absorption && r.TAU == 0.0f;
  const double tau = to_double(r.TAU);
  const std::size_t count = std::min(PV.size(), MODEL.size());
  for (std::size_t i = 0; i < count; ++i) {
    const double pv = to_double(PV[i]);
    if (linear_emission) {
      const REAL d = to_real(to_double(r.AMPL0) * pv);
      MODEL[i] = to_real(to_double(MODEL[i]) + to_double(d));
      continue;
    }
    // exp(-(TAU pv)) where the profile is 0 (most of a narrow line's samples) is exp(+-0) = 1.
    const double factor = pv == 0.0 ? 1.0 : exp_or_zero(-(tau * pv));
    if (absorption) {
      const REAL e = to_real(factor);
      MODEL[i] = to_real(to_double(MODEL[i]) * to_double(e));
    } else {
      const REAL d = to_real(to_double(r.AMPL) * (1.0 - factor));
      MODEL[i] = to_real(to_double(MODEL[i]) + to_double(d));
    }
  }
}

}  // namespace kest

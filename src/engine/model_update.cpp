#include "engine/model_update.hpp"

#include <algorithm>
#include <cmath>

namespace kest {

void UPDATE_MODEL(const ComponentRecord& r, std::span<const REAL> PV, std::span<REAL> MODEL) {
  const bool absorption = r.KIND == "A";
  const double tau = to_double(r.TAU);
  const std::size_t count = std::min(PV.size(), MODEL.size());
  for (std::size_t i = 0; i < count; ++i) {
    const double pv = to_double(PV[i]);
    if (absorption) {
      const REAL e = to_real(std::exp(-(tau * pv)));
      MODEL[i] = to_real(to_double(MODEL[i]) * to_double(e));
    } else {
      const REAL d = r.TAU == 0.0f ? to_real(to_double(r.AMPL0) * pv)
                                   : to_real(to_double(r.AMPL) * (1.0 - std::exp(-(tau * pv))));
      MODEL[i] = to_real(to_double(MODEL[i]) + to_double(d));
    }
  }
}

}  // namespace kest

#include "engine/disc_line.hpp"

#include <cstddef>

namespace kest {

double DISC_LOOKUP(REAL x, std::span<const REAL> DISC_X, std::span<const REAL> DISC_Y) {
  const std::size_t last = DISC_X.size() - 1;
  if (x < DISC_X[0]) return 0;
  if (x > DISC_X[last]) return 0;
  if (x == DISC_X[0]) return DISC_Y[0];
  if (x == DISC_X[last]) return DISC_Y[last];
  // 0-based j: the first entry from the second on that lies above x, else the last entry.
  std::size_t j = 1;
  while (j < last && !(x < DISC_X[j])) ++j;
  const double slope = (to_double(DISC_Y[j]) - to_double(DISC_Y[j - 1])) /
                       (to_double(DISC_X[j]) - to_double(DISC_X[j - 1]));
  return slope * (to_double(x) - to_double(DISC_X[j - 1])) + to_double(DISC_Y[j - 1]);
}

void ADD_DISC_LINE(const DiscLine& disc, std::span<const REAL> X, std::span<REAL> MODEL) {
  if (disc.DISC_X.empty()) return;
  for (std::size_t i = 0; i < X.size(); ++i) {
    const REAL x = to_real(to_double(X[i]) - disc.DISC_SHIFT);
    const double d = DISC_LOOKUP(x, disc.DISC_X, disc.DISC_Y) * disc.DISC_SCALE;
    MODEL[i] = to_real(to_double(MODEL[i]) + d);
  }
}

}  // namespace kest

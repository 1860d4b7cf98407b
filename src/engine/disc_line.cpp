#include "engine/disc_line.hpp"

#include <algorithm>
#include <cstddef>

namespace kest {

namespace {

// 0-based j: the first entry from the second on that lies above x, else the last entry. The
// search runs linearly from the start; in an ascending table the binary search finds the same
// entry.
std::size_t interval_end(REAL x, std::span<const REAL> DISC_X, bool ascending) {
  const std::size_t last = DISC_X.size() - 1;
  if (ascending) {
    return static_cast<std::size_t>(std::upper_bound(DISC_X.begin() + 1, DISC_X.begin() + last, x) -
                                    DISC_X.begin());
  }
  std::size_t j = 1;
  while (j < last && !(x < DISC_X[j])) ++j;
  return j;
}

double lookup(REAL x, std::span<const REAL> DISC_X, std::span<const REAL> DISC_Y, bool ascending) {
  const std::size_t last = DISC_X.size() - 1;
  if (x < DISC_X[0]) return 0;
  if (x > DISC_X[last]) return 0;
  if (x == DISC_X[0]) return DISC_Y[0];
  if (x == DISC_X[last]) return DISC_Y[last];
  const std::size_t j = interval_end(x, DISC_X, ascending);
  const double slope = (to_double(DISC_Y[j]) - to_double(DISC_Y[j - 1])) /
                       (to_double(DISC_X[j]) - to_double(DISC_X[j - 1]));
  return slope * (to_double(x) - to_double(DISC_X[j - 1])) + to_double(DISC_Y[j - 1]);
}

}  // namespace

double DISC_LOOKUP(REAL x, std::span<const REAL> DISC_X, std::span<const REAL> DISC_Y) {
  return lookup(x, DISC_X, DISC_Y, false);
}

void add_disc_line(const DiscLine& disc, std::span<const REAL> X, std::span<REAL> MODEL) {
  if (disc.DISC_X.empty()) return;
  const bool ascending = std::is_sorted(disc.DISC_X.begin(), disc.DISC_X.end());
  for (std::size_t i = 0; i < X.size(); ++i) {
    const REAL x = to_real(to_double(X[i]) - disc.DISC_SHIFT);
    const double d = lookup(x, disc.DISC_X, disc.DISC_Y, ascending) * disc.DISC_SCALE;
    MODEL[i] = to_real(to_double(MODEL[i]) + d);
  }
}

}  // namespace kest

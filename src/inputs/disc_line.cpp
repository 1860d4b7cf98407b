/*
 * Interpolates linearly in the disc-line table and adds the shifted, scaled result to every model
 * sample.
 */
#include "inputs/disc_line.hpp"

#include <cstddef>

namespace kest {

double DISC_LOOKUP(float x, std::span<const float> DISC_X, std::span<const float> DISC_Y) {
  const std::size_t last = DISC_X.size() - 1;
  // Outside the table the value is zero; the end points return their Y exactly.
  if (x < DISC_X[0]) return 0;
  if (x > DISC_X[last]) return 0;
  if (x == DISC_X[0]) return DISC_Y[0];
  if (x == DISC_X[last]) return DISC_Y[last];
  // 0-based j: the first entry from the second on that lies above x, else the last entry.
  std::size_t j = 1;
  while (j < last && !(x < DISC_X[j])) ++j;
  // Example: X {1,3,5}, Y {0,4,8}, x 2: the search stops at j 1, slope (4-0)/(3-1) = 2, result
  // 2*(2-1)+0 = 2.
  const double slope = (double(DISC_Y[j]) - double(DISC_Y[j - 1])) /
                       (double(DISC_X[j]) - double(DISC_X[j - 1]));
  return slope * (double(x) - double(DISC_X[j - 1])) + double(DISC_Y[j - 1]);
}

void ADD_DISC_LINE(ProgramState& s) {
  // Only the first NDISC entries of the arrays form the table.
  const auto table_x = s.DISC_X.first(s.NDISC);
  const auto table_y = s.DISC_Y.first(s.NDISC);
  for (std::int32_t i = 1; i <= s.N_sat; ++i) {
    // The shift is applied in double, then the result is rounded to float, because DISC_LOOKUP
    // takes a float.
    const float x = float(double(s.X(i)) - s.DISC_SHIFT);
    const double d = DISC_LOOKUP(x, table_x, table_y) * s.DISC_SCALE;
    s.MODEL(i) = float(double(s.MODEL(i)) + d);
  }
}

}  // namespace kest

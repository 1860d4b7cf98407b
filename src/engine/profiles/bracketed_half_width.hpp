#pragma once
// The half width of a line at a level as a bracketing solver leaves it (level_crossing.hpp):
// the crossing and the width of the final bracket, stored as REAL, and the profile evaluations
// the solve took.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/profiles/level_crossing.hpp"
#include "engine/real_arithmetic.hpp"

namespace kest {

struct BracketedHalfWidth {
  REAL HW;
  REAL bracket_width;
  std::int32_t evaluations;
};

namespace profiles {

inline BracketedHalfWidth bracketed_half_width(const LevelCrossing& crossing) {
  // The evaluations are at most a few thousand (the doubling and halving of the bracket over the
  // doubles and the solver's limit); the cap only keeps the conversion defined.
  const auto evaluations =
      std::min<std::uintmax_t>(crossing.evaluations, std::numeric_limits<std::int32_t>::max());
  return {to_real(crossing.distance), to_real(crossing.bracket_width),
          static_cast<std::int32_t>(evaluations)};
}

}  // namespace profiles
}  // namespace kest

#pragma once
// What the user asks of a fit: the free parameters with their bounds, the ties, the windows of
// samples, and how long and on how many threads to work.
#include <cstdint>
#include <vector>

#include "fit/parameter_names.hpp"

namespace kest::fit {

// Levenberg-Marquardt iterations at most, unless --max-iterations says otherwise: a fit of a few
// lines converges in ten to thirty; the limit only ends a fit that wanders.
inline constexpr std::int32_t default_max_iterations = 200;

// The seed of the restarts' draws unless --seed gives one: any fixed number does, so that the
// same command draws the same starts.
inline constexpr std::uint64_t default_restart_seed = 6563;

struct FitRequest {
  std::vector<FreeArgument> free;
  std::vector<TieArgument> ties;
  std::vector<Window> windows;  // none: every sample
  std::int32_t max_iterations = default_max_iterations;
  unsigned threads = 0;  // 0: one per core
  std::int32_t restarts = 0;  // starts drawn besides the values of fsm.txt (fit/restarts.hpp)
  std::uint64_t seed = default_restart_seed;
  // Free C0..Cd move through the centred basis of continuum_basis.hpp; false keeps the powers of
  // t (for comparison: the model and the minimum are the same).
  bool centred_continuum = true;
};

}  // namespace kest::fit

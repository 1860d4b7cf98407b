// The limb-darkened rotation shape at the samples and its half width.
#include "engine/profiles/limb_darkened_rotation.hpp"

#include <algorithm>
#include <cmath>

#include "engine/parallel_samples.hpp"
#include "engine/profiles/level_crossing.hpp"
#include "engine/profiles/limb_darkened_line.hpp"

namespace kest {

void limb_darkened_profile(REAL VSINI, REAL SIGMA, REAL EPSILON, std::span<const REAL> X, REAL XC,
                           std::span<REAL> PROF, SampleThreads threads) {
  const profiles::LimbDarkenedLine line(VSINI, SIGMA, EPSILON, XC);
  const std::size_t count = std::min(X.size(), PROF.size());
  for_each_sample(count, threads, [&](std::size_t j) {
    PROF[j] = to_real(line.ratio(to_double(X[j]) - to_double(XC)));
  });
}

BracketedHalfWidth limb_darkened_halfwidth(REAL LEVEL, REAL VSINI, REAL SIGMA, REAL EPSILON,
                                           REAL XC) {
  const profiles::LimbDarkenedLine line(VSINI, SIGMA, EPSILON, XC);
  const double level = to_double(LEVEL);
  const double L = line.rotation_half_width();
  const double s = line.gaussian_scale();
  // The first guess: the kernel's crossing of a uniformly bright disc, L sqrt(1 - LEVEL^2), and
  // the Gaussian's, s sqrt(-ln LEVEL), added in quadrature. The logarithm is taken whatever
  // the widths, so that LEVEL 0 always divides by zero.
  const double log_level = std::log(level);
  const double gaussian_guess = s == 0.0 ? 0.0 : s * std::sqrt(-log_level);
  const double first_guess = std::hypot(L * std::sqrt(1.0 - level * level), gaussian_guess);
  if (std::isnan(first_guess)) return {to_real(first_guess), 0.0f, 0};  // LEVEL beyond [0, 1]
  if (L == 0.0 && s == 0.0) return {0.0f, 0.0f, 0};  // a spike: no distance to double
  const profiles::LevelCrossing crossing = profiles::solve_level_crossing(
      [&line](double distance) { return line.ratio(distance); }, level, first_guess);
  return profiles::bracketed_half_width(crossing);
}

}  // namespace kest

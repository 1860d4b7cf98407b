// The exact Voigt shape F: the Faddeeva function at every sample, and its level crossing.
#include "engine/profiles/exact_voigt.hpp"

#include <cerf.h>

#include <algorithm>
#include <cmath>

#include "engine/parallel_samples.hpp"

namespace kest {

namespace {
// Olivero and Longbothum (1977, J. Quant. Spectrosc. Radiat. Transfer 17, 233): the Voigt
// width from its Lorentz and Gauss widths, f_V = 0.5346 f_L + sqrt(0.2166 f_L^2 + f_G^2), to
// 0.02 % at half maximum. At other levels the same combination of the two crossings is a first
// guess within a few per cent to a few tens of per cent; the solver widens or narrows it.
constexpr double olivero_lorentz_weight = 0.5346;
constexpr double olivero_lorentz_square_weight = 0.2166;
}  // namespace

double voigt_function(double a, double v) { return re_w_of_z(v, std::fabs(a)); }

ExactVoigtLine exact_voigt_line(REAL GW, REAL A) {
  const double a = std::fabs(to_double(A));
  return {a, voigt_function(a, 0.0), std::sqrt(to_double(GW))};
}

double exact_voigt_ratio(const ExactVoigtLine& line, double offset) {
  const double v = offset * line.root_gw / line.centre_value;
  return voigt_function(line.a, v) / line.centre_value;
}

void exact_voigt_profile(REAL GW, REAL A, std::span<const REAL> X, REAL XC, std::span<REAL> PROF,
                         SampleThreads threads) {
  const ExactVoigtLine line = exact_voigt_line(GW, A);
  const std::size_t count = std::min(X.size(), PROF.size());
  for_each_sample(count, threads, [&](std::size_t j) {
    PROF[j] = to_real(exact_voigt_ratio(line, to_double(X[j]) - to_double(XC)));
  });
}

double exact_voigt_first_guess(double level, double a) {
  const double gauss = std::sqrt(-std::log(level));
  // Without damping there is no Lorentz part (and no 0 * inf at level 0).
  const double lorentz = a == 0.0 ? 0.0 : std::fabs(a) * std::sqrt(1.0 / level - 1.0);
  return olivero_lorentz_weight * lorentz +
         std::sqrt(olivero_lorentz_square_weight * lorentz * lorentz + gauss * gauss);
}

profiles::LevelCrossing exact_voigt_level_crossing(double level, double a) {
  const double first_guess = exact_voigt_first_guess(level, a);
  if (!std::isfinite(first_guess)) return {};
  const double centre_value = voigt_function(a, 0.0);
  const auto ratio = [&](double v) { return voigt_function(a, v) / centre_value; };
  return profiles::solve_level_crossing(ratio, level, first_guess);
}

BracketedHalfWidth exact_voigt_halfwidth(REAL LEVEL, REAL GW, REAL A) {
  const double a = to_double(A);
  profiles::LevelCrossing crossing = exact_voigt_level_crossing(to_double(LEVEL), a);
  // v to the wavelength unit: x - XC = v H(|a|, 0) / sqrt(GW).
  const double centre_value = voigt_function(a, 0.0);
  const double root_gw = std::sqrt(to_double(GW));
  crossing.distance = crossing.distance * centre_value / root_gw;
  crossing.bracket_width = crossing.bracket_width * centre_value / root_gw;
  return profiles::bracketed_half_width(crossing);
}

}  // namespace kest

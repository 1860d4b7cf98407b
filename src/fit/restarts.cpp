/*
 * Draws random start points for refitting and sorts the solutions those starts reach into distinct
 * minima. draw_starts seeds one std::mt19937_64 and fills the starts one parameter at a time, so
 * count and the order of free parameters fix which deviate each value gets. group_minima sorts
 * solutions by chi^2 and compares each one only with the lowest member of every minimum found so
 * far.
 */
#include "fit/restarts.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace kest::fit {

namespace {

// A uniform deviate in [0, 1): the top 53 bits of the generator's word, a double's significand.
double uniform(std::mt19937_64& random) {
  constexpr int significand_bits = 53;
  // The shift leaves 53 bits, at most 2^53 - 1, and scaling by 2^-53 keeps the deviate strictly
  // below 1.
  return static_cast<double>(random() >> (64 - significand_bits)) * std::ldexp(1.0, -significand_bits);
}

}  // namespace

std::vector<std::vector<double>> draw_starts(const ParameterSet& set, std::span<const double> start,
                                             std::span<const double> magnitude, std::int32_t count,
                                             std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<std::vector<double>> starts;
  for (std::int32_t k = 0; k < count; ++k) {
    std::vector<double> x(start.begin(), start.end());
    for (std::size_t j = 0; j < x.size(); ++j) {
      const Bounds& b = set.free[j].bounds;
      double lo = b.lo, hi = b.hi;
      // Where either bound is infinite, the range becomes start[j] +- restart_spread*magnitude[j],
      // cut by any finite bound. For example, start 10, magnitude 10 and lo 0 with hi infinite
      // give 7..13.
      if (!std::isfinite(lo) || !std::isfinite(hi)) {
        const double half = restart_spread * magnitude[j];
        lo = std::max(lo, start[j] - half);
        hi = std::min(hi, start[j] + half);
      }
      x[j] = std::clamp(lo + (hi - lo) * uniform(random), lo, hi);
    }
    starts.push_back(std::move(x));
  }
  return starts;
}

std::vector<std::size_t> group_minima(std::span<const Solution> solutions, double chi2_unit,
                                      std::span<const double> tolerance) {
  std::vector<std::size_t> order(solutions.size());
  std::iota(order.begin(), order.end(), 0);
  // stable_sort keeps solutions with equal chi^2 in input order, so ties meet the minima in the
  // order given.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return solutions[a].chi2 < solutions[b].chi2; });
  const auto same = [&](const Solution& a, const Solution& b) {
    // The negated <= makes a NaN difference count as a mismatch, here and for the parameters
    // below.
    if (!(std::fabs(a.chi2 - b.chi2) <= chi2_unit)) return false;
    for (std::size_t j = 0; j < a.x.size(); ++j) {
      double allowed = std::max(std::isfinite(a.sigma[j]) ? a.sigma[j] : 0.0,
                                std::isfinite(b.sigma[j]) ? b.sigma[j] : 0.0);
      // tolerance[j] applies only when neither sigma is finite; a single finite sigma sets the
      // allowance by itself.
      if (!std::isfinite(a.sigma[j]) && !std::isfinite(b.sigma[j])) allowed = tolerance[j];
      if (!(std::fabs(a.x[j] - b.x[j]) <= allowed)) return false;
    }
    return true;
  };
  std::vector<std::size_t> lowest;  // per minimum: its lowest solution
  std::vector<std::size_t> minimum(solutions.size());
  for (const std::size_t s : order) {
    std::size_t m = 0;
    while (m < lowest.size() && !same(solutions[lowest[m]], solutions[s])) ++m;
    // A solution that matches no existing minimum opens a new one, so minima are numbered by the
    // rising chi^2 of their lowest member.
    if (m == lowest.size()) lowest.push_back(s);
    minimum[s] = m;
  }
  return minimum;
}

}  // namespace kest::fit

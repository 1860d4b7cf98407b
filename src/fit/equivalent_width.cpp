/*
 * Applies one component alone to a copy of the continuum and integrates its fractional depth over
 * wavelength, pairing neighbouring samples in wavelength order so that samples given in any order
 * still give steps of positive width.
 */
#include "fit/equivalent_width.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

#include "engine/model_update.hpp"

namespace kest::fit {

std::vector<std::size_t> wavelength_order(std::span<const REAL> X) {
  std::vector<std::size_t> order(X.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return X[a] < X[b]; });
  return order;
}

std::optional<double> equivalent_width(const Component& c, std::span<const REAL> PV, std::span<const REAL> X,
                                       std::span<const REAL> CONT) {
  // Every depth divides by CONT, so a single zero sample refuses the whole width.
  if (std::any_of(CONT.begin(), CONT.end(), [](REAL c) { return c == 0.0f; })) return std::nullopt;
  std::vector<REAL> alone(CONT.begin(), CONT.end());
  update_model(c, PV, alone);
  const std::vector<std::size_t> order = wavelength_order(X);
  const auto depth = [&](std::size_t i) {
    return (to_double(CONT[i]) - to_double(alone[i])) / to_double(CONT[i]);
  };
  double width = 0;
  for (std::size_t k = 1; k < order.size(); ++k) {
    const std::size_t a = order[k - 1], b = order[k];
    // Neighbours at 5000 and 5002 with depths 0.2 and 0.4 add 0.5 * (0.2 + 0.4) * 2 = 0.6; fewer
    // than two samples give a width of 0.
    width += 0.5 * (depth(a) + depth(b)) * (to_double(X[b]) - to_double(X[a]));
  }
  return width;
}

}  // namespace kest::fit

/*
 * Propagates the fit's covariance to the line quantities of every component. The quantities are
 * taken at the fitted point. For each free parameter they are taken again at the fit's
 * finite-difference points on either side, and their difference over the change in the value as
 * read gives one column of a gradient. propagated_sigma then turns each gradient into a sigma.
 * values_near keeps the cost low: a component whose profile key, amplitudes and continuum are
 * unchanged reuses the values at the centre instead of recomputing its profile.
 */
#include "fit/line_uncertainties.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/component_profile.hpp"
#include "engine/continuum.hpp"
#include "fit/difference_jacobian.hpp"

namespace kest::fit {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// bit_cast to std::uint32_t requires REAL to be four bytes wide. Comparing bits makes 0 and -0
// differ and a NaN equal to itself.
bool same_bits(REAL a, REAL b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool same_continuum(const ContinuumCoefficients& a, const ContinuumCoefficients& b) {
  return same_bits(a.C0, b.C0) && same_bits(a.C1, b.C1) && same_bits(a.C2, b.C2) && same_bits(a.C3, b.C3);
}

// The values a component's quantities read besides its profile and the continuum.
bool same_amplitudes(const ComponentRecord& a, const ComponentRecord& b) {
  return same_bits(a.TAU, b.TAU) && same_bits(a.AMPL, b.AMPL) && same_bits(a.AMPL0, b.AMPL0) &&
         same_bits(a.SHIFT, b.SHIFT) && same_bits(a.WAVE0, b.WAVE0);
}

// The quantities of every component at a point near the centre; the centre's where nothing
// they read has changed. Empty when the point has no model inputs.
std::vector<LineValues> values_near(ModelEvaluator& evaluator, std::span<const double> point, const PointModel& centre,
                                    const std::vector<LineValues>& at_centre, double QPERF) {
  const std::optional<ModelInputs> in = evaluator.model_inputs_at(point);
  if (!in) return {};
  const std::span<const REAL> X = evaluator.inputs().spectrum.X;
  // The continuum is recomputed over the samples only when one of its four coefficients changed;
  // otherwise the centre's CONT is read.
  const bool continuum_moved = !same_continuum(in->continuum, centre.continuum);
  std::vector<REAL> CONT;
  if (continuum_moved) CONT = continuum_over(in->continuum, X);
  std::vector<LineValues> values(at_centre.size());
  for (std::size_t k = 0; k < values.size(); ++k) {
    const Component& c = in->components[k];
    const Component& was = centre.components[k];
    // A component is recomputed when its profile key moved, when it is a model-changing
    // non-absorption and the continuum moved, or when any of the five amplitude fields differs;
    // otherwise the centre's values are copied.
    const bool profile_moved = !(ProfileKey::of(c) == ProfileKey::of(was));
    const bool emission_on_continuum = continuum_moved && changes_model(c.kind) && c.kind != Kind::absorption;
    if (!profile_moved && !emission_on_continuum && same_amplitudes(c.settled, was.settled)) {
      values[k] = at_centre[k];
      continue;
    }
    std::vector<REAL> moved;
    // A profile is recomputed only when its key moved and the centre had one. A component with no
    // profile keeps an empty PV, so line_values leaves its equivalent width and flux NaN.
    std::span<const REAL> PV = centre.profiles[k] ? std::span<const REAL>(*centre.profiles[k]) : std::span<const REAL>();
    if (profile_moved && !PV.empty()) {
      ComponentProfile p = component_profile(c, X, SampleThreads{static_cast<int>(evaluator.threads())});
      // A quadrature that did not succeed makes every quantity of this component NaN on this side.
      if (p.quadrature != Quadrature::ok) {
        values[k].fill(NaN);
        continue;
      }
      moved = std::move(p.PV);
      PV = moved;
    }
    values[k] = line_values(c, PV, X, continuum_moved ? std::span<const REAL>(CONT) : std::span<const REAL>(*centre.CONT),
                            QPERF);
  }
  return values;
}

}  // namespace

std::vector<ComponentQuantities> line_quantities_at(ModelEvaluator& evaluator, const DifferenceSteps& steps,
                                                    std::span<const double> x, const PointModel& centre,
                                                    const Covariance& covariance, double QPERF) {
  const ParameterSet& set = evaluator.parameters();
  const std::size_t n = set.free.size(), components = centre.components.size();
  const std::span<const REAL> X = evaluator.inputs().spectrum.X;
  std::vector<LineValues> at_centre(components);
  for (std::size_t k = 0; k < components; ++k) {
    const std::span<const REAL> PV =
        centre.profiles[k] ? std::span<const REAL>(*centre.profiles[k]) : std::span<const REAL>();
    at_centre[k] = line_values(centre.components[k], PV, X, *centre.CONT, QPERF);
  }

  // gradient[k][q][j]: the derivative of quantity q of component k by free parameter j.
  std::vector<std::array<std::vector<double>, line_quantity_count>> gradient(components);
  for (auto& g : gradient) g.fill(std::vector<double>(n, 0.0));
  for (std::size_t j = 0; j < n; ++j) {
    const FreeParameter& p = set.free[j];
    // A side that difference_sides leaves empty is taken at x itself with the centre's values,
    // which makes the difference one-sided.
    const DifferenceSides sides = difference_sides(p.bounds, x[j], steps.step(j, x, centre));
    std::vector<double> point(x.begin(), x.end());
    const auto side_values = [&](const std::optional<double>& v) {
      if (!v) return at_centre;
      point[j] = *v;
      return values_near(evaluator, point, centre, at_centre, QPERF);
    };
    const std::vector<LineValues> above = side_values(sides.plus), below = side_values(sides.minus);
    // The change is measured in the value as read. For example, with no plus side it is read(x[j])
    // - read(minus).
    const double change = value_as_read(p, sides.plus.value_or(x[j])) - value_as_read(p, sides.minus.value_or(x[j]));
    for (std::size_t k = 0; k < components; ++k) {
      for (std::size_t q = 0; q < line_quantity_count; ++q) {
        // Either side lacking model inputs, or a change that is not positive, makes every
        // quantity's derivative by this parameter NaN.
        if (above.empty() || below.empty() || !(change > 0)) {
          gradient[k][q][j] = NaN;
          continue;
        }
        const double d = above[k][q] - below[k][q];
        gradient[k][q][j] = d == 0 ? 0.0 : d / change;
      }
    }
  }

  std::vector<ComponentQuantities> out(components);
  for (std::size_t k = 0; k < components; ++k) {
    out[k].value = at_centre[k];
    for (std::size_t q = 0; q < line_quantity_count; ++q) {
      // A quantity that is NaN or infinite at the centre gets a NaN sigma whatever its gradient.
      out[k].sigma[q] = std::isfinite(at_centre[k][q]) ? propagated_sigma(gradient[k][q], covariance) : NaN;
    }
  }
  return out;
}

}  // namespace kest::fit

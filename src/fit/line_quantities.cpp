#include "fit/line_quantities.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/component_profile.hpp"
#include "fit/equivalent_width.hpp"

namespace kest::fit {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The first outward step of the search for a half-maximum point, in REAL spacings of the line
// centre: a few spacings, doubled until the profile lies below the level; doublings at most, so
// that the search ends once the step passes the centre's own magnitude (2^40 spacings of a REAL
// exceed it many times).
constexpr double first_step_spacings = 16;
constexpr int max_doublings = 40;

double profile_at(const Component& c, REAL x) {
  // One sample: on the calling thread alone.
  const ComponentProfile p = component_profile(c, std::span<const REAL>(&x, 1), SampleThreads{1});
  return p.PV.empty() ? NaN : to_double(p.PV[0]);
}

// The wavelength on the side `direction` (+1 or -1) of XC where the profile falls to level.
double half_maximum_point(const Component& c, REAL XC, double p0, double level, double direction) {
  const double centre = to_double(XC);
  const double spacing = to_double(std::nextafter(std::fabs(XC), INFINITY)) - std::fabs(centre);
  REAL inside = XC;
  double p_inside = p0;
  double step = first_step_spacings * spacing;
  REAL outside = XC;
  double p_outside = p0;
  for (int k = 0; k < max_doublings; ++k, step *= 2) {
    outside = to_real(centre + direction * step);
    p_outside = profile_at(c, outside);
    if (!std::isfinite(p_outside)) return NaN;
    if (p_outside < level) break;
    inside = outside;
    p_inside = p_outside;
  }
  if (!(p_outside < level)) return NaN;
  for (;;) {
    const REAL middle = to_real((to_double(inside) + to_double(outside)) / 2);
    if (middle == inside || middle == outside) break;
    const double p = profile_at(c, middle);
    if (!std::isfinite(p)) return NaN;
    if (p < level) {
      outside = middle;
      p_outside = p;
    } else {
      inside = middle;
      p_inside = p;
    }
  }
  const double a = to_double(inside), b = to_double(outside);
  return a + (p_inside - level) / (p_inside - p_outside) * (b - a);
}

// The integral of an emission's height above the continuum, in the model's flux unit.
double emission_integral(const Component& c, std::span<const REAL> PV, std::span<const REAL> X) {
  const ComponentRecord& r = c.settled;
  const double tau = to_double(r.TAU);
  const auto height = [&](std::size_t i) {
    const double p = i < PV.size() ? to_double(PV[i]) : 0.0;
    return r.TAU == 0.0f ? to_double(r.AMPL0) * p : -to_double(r.AMPL) * std::expm1(-tau * p);
  };
  const std::vector<std::size_t> order = wavelength_order(X);
  double sum = 0;
  for (std::size_t k = 1; k < order.size(); ++k) {
    const std::size_t a = order[k - 1], b = order[k];
    sum += 0.5 * (height(a) + height(b)) * (to_double(X[b]) - to_double(X[a]));
  }
  return sum;
}

}  // namespace

double half_maximum_level(double TAU, double p0) {
  if (TAU == 0) return p0 / 2;
  const double central = -std::expm1(-TAU * p0);  // the central depth 1 - exp(-TAU p0)
  return -std::log1p(-central / 2) / TAU;
}

double full_width_at_half_maximum(const Component& c) {
  const REAL XC = line_centre(c.settled);
  const double p0 = profile_at(c, XC);
  if (!(p0 > 0)) return NaN;
  const double level = half_maximum_level(to_double(c.settled.TAU), p0);
  if (!(level > 0 && level < p0)) return NaN;
  const double right = half_maximum_point(c, XC, p0, level, +1);
  const double left = half_maximum_point(c, XC, p0, level, -1);
  return right - left;
}

LineValues line_values(const Component& c, std::span<const REAL> PV, std::span<const REAL> X,
                       std::span<const REAL> CONT, double QPERF) {
  LineValues v;
  v.fill(NaN);
  const ComponentRecord& r = c.settled;
  const double WAVE0 = to_double(r.WAVE0), SHIFT = to_double(r.SHIFT);
  const double centre = WAVE0 + SHIFT;
  at(v, LineQuantity::centre) = centre;
  at(v, LineQuantity::velocity) = WAVE0 != 0 ? light_speed_km_s * SHIFT / WAVE0 : NaN;
  const double fwhm = full_width_at_half_maximum(c);
  at(v, LineQuantity::fwhm) = fwhm;
  at(v, LineQuantity::fwhm_velocity) = centre != 0 ? light_speed_km_s * fwhm / centre : NaN;
  if (!changes_model(c.kind) || PV.empty()) return v;
  if (const std::optional<double> w = equivalent_width(c, PV, X, CONT)) at(v, LineQuantity::equivalent_width) = *w;
  if (c.kind != Kind::absorption) at(v, LineQuantity::flux) = QPERF * emission_integral(c, PV, X);
  return v;
}

}  // namespace kest::fit

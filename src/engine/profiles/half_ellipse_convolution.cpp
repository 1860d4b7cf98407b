// The half-ellipse term of the limb-darkened rotation kernel convolved with a Gaussian, by
// adaptive Gauss-Kronrod quadrature (Boost.Math) over windows that hold the Gaussian, each
// split where the Gaussian peaks so that the peak lies at a piece's end.
#include <boost/math/quadrature/gauss_kronrod.hpp>

#include <algorithm>
#include <cmath>

#include "engine/profiles/disc_convolution_terms.hpp"

namespace kest::profiles {

namespace {

// The 61-point Kronrod rule with its embedded 30-point Gauss rule (for its error estimate); a
// piece is halved until the difference of the two is within 1e-12 of the piece's integral.
using KronrodRule = boost::math::quadrature::gauss_kronrod<double, 61>;
constexpr double quadrature_tolerance = 1e-12;

// Halving depth: a piece of the window is at most pi (or a few tens of Gaussian widths) long and
// holds one side of a Gaussian, which the rule resolves after a handful of halvings; the limit
// (2^20 pieces at most) is never reached by a smooth integrand.
constexpr unsigned quadrature_depth = 20;

template <class F>
double integrate(F&& f, double lo, double hi) {
  if (!(hi > lo)) return 0.0;
  return KronrodRule::integrate(f, lo, hi, quadrature_depth, quadrature_tolerance);
}

}  // namespace

double half_ellipse_broad(double U, double B) {
  // The Gaussian's largest value over the chord [-B, B] lies at v = min(U, B), d from U.
  const double nearest = std::min(U, B);
  const double d = U - nearest;
  const double reach = std::sqrt(d * d + window_reach * window_reach);
  const auto angle_of = [B](double v) { return std::asin(std::clamp(v / B, -1.0, 1.0)); };
  const double t_lo = angle_of(U - reach);
  const double t_peak = angle_of(nearest);
  const double t_hi = angle_of(U + reach);
  const auto integrand = [U, B](double t) {
    const double c = std::cos(t);
    return c * c * exp_of_negative_square(U - B * std::sin(t));
  };
  return integrate(integrand, t_lo, t_peak) + integrate(integrand, t_peak, t_hi);
}

double half_ellipse_narrow(double a, double b, double B) {
  // The Gaussian's largest value over [a, b] lies at z = max(a, 0); b lies beyond the window
  // (b - a = 2B).
  const double nearest = std::max(a, 0.0);
  const double reach = std::sqrt(nearest * nearest + window_reach * window_reach);
  if (a < -reach) {
    // Both disc edges beyond the window: a smooth integrand, peaked at z = 0.
    const auto integrand = [a, b, B](double z) {
      return std::sqrt((z - a) / B) * std::sqrt((b - z) / B) * exp_of_negative_square(z);
    };
    return integrate(integrand, -reach, 0.0) + integrate(integrand, 0.0, reach);
  }
  // The near edge in the window: z = a + w^2 takes away the square root's infinite slope there,
  // dz = 2 w dw. The Gaussian peaks at w = sqrt(-a) when a < 0.
  const double span = b - a;
  const double root_B = std::sqrt(B);
  const auto integrand = [a, span, B, root_B](double w) {
    const double w2 = w * w;
    return 2.0 * w * (w / root_B) * std::sqrt((span - w2) / B) * exp_of_negative_square(a + w2);
  };
  const double w_peak = std::sqrt(std::max(-a, 0.0));
  const double w_hi = std::sqrt(reach - a);
  return integrate(integrand, 0.0, w_peak) + integrate(integrand, w_peak, w_hi);
}

}  // namespace kest::profiles

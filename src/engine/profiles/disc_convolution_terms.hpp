#pragma once
// The two terms of a limb-darkened rotation kernel, each convolved with a Gaussian: the
// half-ellipse sqrt(1 - x^2) (a uniformly bright disc) and the parabola 1 - x^2 (the darkening
// to the limb), x the distance from the line centre over the rotational half width L.
//
// Every length is in units of s = sqrt(2) sigma, where the Gaussian is exp(-z^2):
//   U = distance / s,  B = L / s,  a = (distance - L) / s,  b = (distance + L) / s,
// with distance >= 0, so that 0 <= U and |a| <= b. Over the disc chord v in [-B, B] the Gaussian
// variable z = U - v runs over [a, b]; a is worked out from distance - L, which keeps the near
// disc edge exact to the rounding of that difference however large B is.
//
// The terms are given in one of two scalings, by how broad the Gaussian is against the disc:
// the "broad" ones (B <= narrow_gaussian_from) are sqrt(pi)/B times the convolutions with the
// Gaussian density of sigma, the "narrow" ones (B above it) sqrt(pi) times them. Within one
// scaling the two terms may be added with any weights.
//
// The Gaussian's nearest distance to the disc, max(a, 0), is taken to be below 26.5, where
// erfc and exp(-z^2) are still normal doubles; the profile is cut off long before
// (limb_darkened_line.hpp).
#include <cmath>

#include "engine/library_values.hpp"

namespace kest::profiles {

// The quadratures keep only the part of the line where the Gaussian factor lies within
// exp(-window_reach^2) = exp(-64) = 1.6e-28 of its largest value over the disc: what lies
// beyond adds below 1e-23 of the term (its other factors grow at most as a power of the
// window's size, which the Gaussian's vanishing bounds), far below the quadrature's 1e-12.
inline constexpr double window_reach = 8.0;

// Above B = 16 = 2 window_reach the far disc edge b = a + 2B lies at least window_reach beyond
// the window's end (b >= B when a <= 0, b > a + 32 when a > 0), and the narrow form (the
// Gaussian variable z, the near edge taken apart) applies; up to it the broad form (the disc
// angle, both edges in reach) does.
inline constexpr double narrow_gaussian_from = 16.0;

// Up to B = 1 the parabola's Taylor series in B is summed in place of its closed form. The
// closed form loses to cancellation between its erf and exp terms a share of its value that
// grows as B falls (against 80-digit values: up to 2e-13 at B = 1, 6e-12 at B = 0.1, 6e-11 at
// B = 0.05, for U up to 12); the series stays within 1e-14 up to B = 3 (beyond B = 4 its own
// terms cancel).
inline constexpr double parabola_series_up_to = 1.0;

// Broad form, sqrt(pi)/B times the half-ellipse term: the integral over the disc angle t of
// cos^2 t exp(-(U - B sin t)^2), by adaptive Gauss-Kronrod quadrature to 1e-12 relative.
double half_ellipse_broad(double U, double B);

// Narrow form, sqrt(pi) times the half-ellipse term: the integral over z in [a, b] of
// sqrt((z - a)/B) sqrt((b - z)/B) exp(-z^2), the near edge a taken by z = a + w^2.
double half_ellipse_narrow(double a, double b, double B);

// The closed form of the integral over [a, b] of (z - a)(b - z) exp(-z^2), by erf, erfc and exp:
// (b exp(-a^2) - a exp(-b^2))/2 - (ab + 1/2) (sqrt(pi)/2)(erf b - erf a).
// sqrt(pi)/B times the parabolic term is this over B^3, sqrt(pi) times it this over B^2.
double parabola_integral(double a, double b);

// Broad form, sqrt(pi)/B times the parabolic term for small B: 4 exp(-U^2) times the sum over k
// of H_2k(U) B^2k / ((2k)! (2k+1)(2k+3)), H the Hermite polynomials.
double parabola_series(double U, double B);

}  // namespace kest::profiles

// Prints, as markdown, how far the quadrature profiles depart from the functions they stand for:
//  1. the Voigt shape V (a Simpson rule of 2000 intervals over x = tan t, cut to 0 below
//     0.001 of its centre integral) against the exact Voigt function of libcerf;
//  2. the rotation-Gauss integral of the shape M (a Simpson rule of 1600 intervals) against an
//     adaptive Gauss-Kronrod quadrature of the same integrand to 1e-14.
// docs/precision.md shows the tables; build/bench/accuracy/kest_accuracy_tables prints them.
#include <boost/math/quadrature/gauss_kronrod.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <vector>

#include "engine/constants.hpp"
#include "engine/profiles/exact_voigt.hpp"
#include "engine/profiles/rotgauss_quadrature.hpp"
#include "engine/profiles/voigt_quadrature.hpp"

namespace {

using kest::REAL;

// A departure of the profile from the exact one is "within" while it stays at or below this
// share of the centre value (1).
constexpr double voigt_tolerance = 1e-3;
// V sets a profile value to 0 at or below this share of its centre integral (voigt_profile.cpp).
constexpr double voigt_cut_fraction = 0.001;
// The v grid of table 1: steps of 0.001 up to 10, then this many per decade up to 1e4.
constexpr double core_step = 0.001;
constexpr double core_end = 10.0;
constexpr double wing_end = 1e4;
constexpr int wing_points_per_decade = 2000;
// Table 1 also shows V over the exact value at these v.
constexpr double wing_samples[] = {10.0, 30.0, 100.0, 300.0, 1000.0};

std::vector<double> voigt_v_grid() {
  std::vector<double> v;
  for (int i = 0; i * core_step < core_end; ++i) v.push_back(i * core_step);
  const int wing_points = static_cast<int>(std::log10(wing_end / core_end) * wing_points_per_decade);
  for (int i = 0; i <= wing_points; ++i) {
    v.push_back(core_end * std::pow(10.0, static_cast<double>(i) / wing_points_per_decade));
  }
  return v;
}

// The damping ratios of table 1: 1 and 5 in each decade from 1e-3 to 1e3.
std::vector<REAL> damping_ratios() {
  std::vector<REAL> a;
  for (int decade = -3; decade <= 3; ++decade) {
    a.push_back(kest::to_real(std::pow(10.0, decade)));
    if (decade < 3) a.push_back(kest::to_real(5.0 * std::pow(10.0, decade)));
  }
  return a;
}

struct VoigtRow {
  double within_up_to = 0;  // the last v before V, its cut included, departs by more than 1e-3
  double largest = 0, largest_at = 0;    // |rule - exact|, over v before the cut
  double relative = 0, relative_at = 0;  // |rule - exact| / exact, over v before the cut
  double cut_from = -1;                  // the first v V sets to 0 (-1: none up to 1e4)
  std::vector<double> over_exact;        // the rule (uncut) / exact at wing_samples
};

// V's profile at v on V's scale against the exact profile at the same wavelength: V's v is
// (x - XC) sqrt(GW) pi_REAL / QCEN, the exact one (x - XC) sqrt(GW) / H(a, 0).
VoigtRow compare_voigt(REAL A, const std::vector<double>& grid) {
  const kest::profiles::VoigtQuadrature<kest::profiles::voigt_profile_half_intervals> rule(A);
  const double QCEN = rule.integral(0.0);
  const double centre = kest::voigt_function(A, 0.0);
  const double exact_per_rule_v = QCEN / (kest::to_double(kest::PI) * centre);
  const auto rule_profile = [&](double v) { return rule.integral(v) / QCEN; };
  const auto exact_profile = [&](double v) { return kest::voigt_function(A, v * exact_per_rule_v) / centre; };

  VoigtRow row;
  bool within = true;
  for (const double v : grid) {
    const double p = rule_profile(v), exact = exact_profile(v);
    const bool cut = p <= voigt_cut_fraction * QCEN;
    if (within && std::fabs((cut ? 0.0 : p) - exact) > voigt_tolerance) within = false;
    if (within) row.within_up_to = v;
    if (row.cut_from < 0 && cut) row.cut_from = v;
    if (row.cut_from >= 0) continue;
    const double departure = std::fabs(p - exact);
    if (departure > row.largest) row.largest = departure, row.largest_at = v;
    if (departure / exact > row.relative) row.relative = departure / exact, row.relative_at = v;
  }
  for (const double v : wing_samples) row.over_exact.push_back(rule_profile(v) / exact_profile(v));
  return row;
}

void print_voigt_table() {
  const std::vector<double> grid = voigt_v_grid();
  std::printf("| a | V within 1e-3 up to v | V cut from v | largest departure before the cut: "
              "of the centre (at v) | of the exact value (at v) |");
  for (const double v : wing_samples) std::printf(" rule/exact at v = %g |", v);
  std::printf("\n|---|---|---|---|---|");
  for (std::size_t i = 0; i < std::size(wing_samples); ++i) std::printf("---|");
  std::printf("\n");
  for (const REAL A : damping_ratios()) {
    const VoigtRow row = compare_voigt(A, grid);
    std::printf("| %g | %.4g | ", static_cast<double>(A), row.within_up_to);
    if (row.cut_from < 0) {
      std::printf("none |");
    } else {
      std::printf("%.4g |", row.cut_from);
    }
    std::printf(" %.2g (%.4g) | %.2g (%.4g) |", row.largest, row.largest_at, row.relative, row.relative_at);
    for (const double r : row.over_exact) std::printf(" %.3g |", r);
    std::printf("\n");
  }
}

// The rotational shifts B of table 2 and the number of U from 0 to B + u_beyond.
constexpr double rotational_shifts[] = {0.1, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 150.0};
constexpr int u_points = 3000;
// Beyond U = B + 6 the integrand lies below erfc(6) = 2e-17 of its centre.
constexpr double u_beyond = 6.0;
// The reference quadrature: Gauss-Kronrod (61 points) on each piece, pieces halved until the
// error estimate of each lies within its share of 1e-14 of the value (or of 1e-6 of the centre
// value, where the value is smaller), at most 30 halvings deep, or until the estimate is roundoff.
constexpr double reference_tolerance = 1e-14;
constexpr int reference_depth = 30;
// Departures relative to the value itself are counted where the integral is at least this share
// of the centre integral.
constexpr double relative_floor = 1e-6;

struct Reference {
  double value, error;
};

// Below this many double spacings of the integral of |f| the error estimate is roundoff.
constexpr double roundoff_spacings = 50.0;

template <class Integrand>
Reference gauss_kronrod_to(const Integrand& f, double a, double b, double absolute_tolerance, int depth) {
  // One rule on [-1, 1], mapped onto [a, b] here, so that the value, its error estimate and
  // the integral of |f| are all of the mapped integrand and scale alike.
  const double middle = 0.5 * (a + b), half = 0.5 * (b - a);
  const auto mapped = [&](double x) { return f(middle + half * x); };
  double error = 0.0, l1 = 0.0;
  double value = boost::math::quadrature::gauss_kronrod<double, 61>::integrate(mapped, -1.0, 1.0, 0, 0.0, &error, &l1);
  value *= half;
  error *= half;
  l1 *= half;
  if (error <= absolute_tolerance || error <= roundoff_spacings * DBL_EPSILON * l1 || depth == 0) {
    return {value, error};
  }
  const Reference left = gauss_kronrod_to(f, a, middle, absolute_tolerance / 2, depth - 1);
  const Reference right = gauss_kronrod_to(f, middle, b, absolute_tolerance / 2, depth - 1);
  return {left.value + right.value, left.error + right.error};
}

// I(U, B) = integral over [T_LO, T_HI] of cos t (erf(U + B cos t) - erf(U - B cos t)) dt, split
// where B cos t = U, around which the integrand changes fastest. centre: I(0, B) (0 to find it).
Reference rotgauss_reference(double U, double B, double centre) {
  // erf(U + B c) - erf(U - B c) written as erfc(U - B c) - erfc(U + B c), which keeps its
  // relative precision in the wing (U > B c), where the erf difference cancels.
  const auto f = [&](double t) {
    const double c = std::cos(t);
    return c * (std::erfc(U - B * c) - std::erfc(U + B * c));
  };
  std::vector<double> points{kest::T_LO};
  if (U < B) {
    const double t0 = std::acos(U / B);
    points.insert(points.end(), {-t0, t0});
  }
  points.push_back(kest::T_HI);
  const auto integrate = [&](double absolute_tolerance) {
    Reference sum{0.0, 0.0};
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const Reference piece = gauss_kronrod_to(f, points[i], points[i + 1], absolute_tolerance, reference_depth);
      sum.value += piece.value;
      sum.error += piece.error;
    }
    return sum;
  };
  // A first pass to the tolerance of the largest value it can have (its centre integral, at
  // most 4, when not yet known), then one to the tolerance of the value found.
  const double scale = centre > 0.0 ? centre : 4.0;
  const Reference first = integrate(reference_tolerance * scale);
  return integrate(reference_tolerance * std::max(std::fabs(first.value), relative_floor * scale));
}

void print_rotgauss_table() {
  std::printf("| B | largest departure / centre (at U) | largest departure / value, where value "
              ">= 1e-6 centre (at U) | reference error estimate / centre |\n");
  std::printf("|---|---|---|---|\n");
  for (const double B : rotational_shifts) {
    const kest::profiles::RotGaussQuadrature<kest::profiles::rotgauss_half_intervals> rule(B);
    const Reference centre = rotgauss_reference(0.0, B, 0.0);
    double largest = 0, largest_at = 0, relative = 0, relative_at = 0, error = 0;
    for (int i = 0; i <= u_points; ++i) {
      const double U = (B + u_beyond) * i / u_points;
      const Reference reference = rotgauss_reference(U, B, centre.value);
      const double departure = std::fabs(rule.integral(U).value_or(0.0) - reference.value);
      error = std::max(error, reference.error / centre.value);
      if (departure / centre.value > largest) largest = departure / centre.value, largest_at = U;
      if (reference.value >= relative_floor * centre.value && departure / reference.value > relative) {
        relative = departure / reference.value, relative_at = U;
      }
    }
    std::printf("| %g | %.2g (%.4g) | %.2g (%.4g) | %.1g |\n", B, largest, largest_at, relative,
                relative_at, error);
  }
}

}  // namespace

// With no argument both tables; with "V" or "M" that one alone.
int main(int argc, char** argv) {
  const bool voigt = argc < 2 || std::strcmp(argv[1], "V") == 0;
  const bool rotgauss = argc < 2 || std::strcmp(argv[1], "M") == 0;
  if (voigt) {
    std::printf("V against the exact Voigt function (v on V's scale):\n\n");
    print_voigt_table();
  }
  if (rotgauss) {
    std::printf("\nThe rotation-Gauss integral of M against adaptive Gauss-Kronrod quadrature:\n\n");
    print_rotgauss_table();
  }
  return 0;
}

/*
 * Turns a fitted centred polynomial into main10's four continuum coefficients in t, divided by a
 * continuum level and rounded to REAL, and measures how far that rounded continuum strays from the
 * fit. model_continuum builds on coefficients_in_t and refuses values beyond the REAL range, and
 * largest_continuum_deviation compares continuum_at of its result with the polynomial at each
 * wavelength.
 */
#include "outputs/run_folder/continuum_coefficients.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/constants.hpp"
#include "errors/command_error.hpp"

namespace kest::run_folder {

namespace {

double binomial(int n, int k) {
  double value = 1.0;
  // Multiplying before dividing keeps each step an integer: binomial(3, 2) goes 1 * 2 / 1 = 2,
  // then 2 * 3 / 2 = 3.
  for (int i = 1; i <= k; ++i) value = value * (n - k + i) / i;
  return value;
}

}  // namespace

std::array<double, 4> coefficients_in_t(const CentredPolynomial& p) {
  const double a = 1.0 / (to_double(thousandth_real) * p.half_range);
  const double b = -p.middle / p.half_range;
  std::array<double, 4> c{};
  // Terms past the cubic are dropped by the bound on c, and each x^k = (a t + b)^k is expanded
  // binomially into its t^j terms.
  for (std::size_t k = 0; k < p.coefficients.size() && k < c.size(); ++k) {
    const int degree = static_cast<int>(k);
    for (int j = 0; j <= degree; ++j) {
      c[static_cast<std::size_t>(j)] +=
          p.coefficients[k] * binomial(degree, j) * std::pow(a, j) * std::pow(b, degree - j);
    }
  }
  return c;
}

ContinuumCoefficients model_continuum(const CentredPolynomial& p, REAL level) {
  const std::array<double, 4> c = coefficients_in_t(p);
  std::array<REAL, 4> model{};
  for (std::size_t j = 0; j < c.size(); ++j) {
    const double value = c[j] / to_double(level);
    // The negated <= also catches NaN, which no comparison satisfies.
    if (!(std::fabs(value) <= std::numeric_limits<REAL>::max())) {
      char text[64];
      std::snprintf(text, sizeof text, "C%zu = %.3g", j, value);
      throw input_error(std::string("the fitted continuum needs ") + text +
                        " in model flux, beyond the single-precision numbers main10 holds; a lower "
                        "--continuum-degree avoids it");
    }
    model[j] = to_real(value);
  }
  return ContinuumCoefficients{model[0], model[1], model[2], model[3]};
}

double largest_continuum_deviation(const ContinuumCoefficients& c, const CentredPolynomial& p, REAL level,
                                   const std::vector<double>& wavelengths) {
  double largest = 0.0;
  for (const double w : wavelengths) {
    const REAL x = to_real(w);
    const double fitted = p.at(to_double(x)) / to_double(level);
    largest = std::max(largest, std::fabs(to_double(continuum_at(c, x)) - fitted));
  }
  return largest;
}

}  // namespace kest::run_folder

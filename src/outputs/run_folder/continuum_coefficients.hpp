#pragma once
// The continuum of fsm.txt made from a fitted polynomial. main10's continuum is
// ((C3 t + C2) t + C1) t + C0 at t = lambda * 0.001, with 0.001 rounded to REAL
// (engine/continuum.hpp). A polynomial in x = (lambda - middle) / half_range is the same
// polynomial in t with x = a t + b, a = 1 / (0.001_REAL * half_range), b = -middle / half_range,
// so C_j = sum over k of c_k binomial(k, j) a^j b^(k - j), summed in double.
//
// Far from t = 0 those terms cancel: over 6500 to 6700 A (b = -66) a cubic term of the fit
// reaches C0 multiplied by 66^3 = 287496. Each coefficient is stored as a REAL (7 digits) and
// main10 rounds t to a REAL in its nested evaluation, so the continuum that main10 computes
// differs from the fit by what largest_continuum_deviation measures, which the import compares
// with the scatter of the fit: there, about 2e-7 of the level for a line or a parabola, but a
// few thousandths for a cubic.
#include <array>
#include <vector>

#include "engine/continuum.hpp"
#include "outputs/run_folder/continuum_fit.hpp"

namespace kest::run_folder {

// The coefficients C0..C3 of `p` in main10's t, in the flux unit of `p`.
std::array<double, 4> coefficients_in_t(const CentredPolynomial& p);

// The continuum in model flux: the coefficients of coefficients_in_t over `level` (positive),
// each rounded to the nearest REAL. Throws CommandError (input) when one lies beyond the REAL
// range.
ContinuumCoefficients model_continuum(const CentredPolynomial& p, REAL level);

// The largest difference, over `wavelengths` taken as main10 reads them (rounded to REAL),
// between main10's continuum of `c` (engine/continuum.hpp) and `p` over `level`, in model flux.
double largest_continuum_deviation(const ContinuumCoefficients& c, const CentredPolynomial& p, REAL level,
                                   const std::vector<double>& wavelengths);

}  // namespace kest::run_folder

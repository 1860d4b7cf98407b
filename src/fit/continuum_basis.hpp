#pragma once
// The continuum coefficients in a centred, scaled basis. fsm.txt's continuum is a cubic in
// t = wavelength * 0.001, and over a window a few per mille wide the powers 1, t, t^2, t^3 are
// all but parallel: free C0, C1, C2 come out correlated by +-1.000, and their sigmas measure the
// spread along a direction the data fix, not the coefficients. So when C0..Cd (d >= 1) are free
// and unbounded, the fit moves them as the coefficients P0..Pd of the same polynomial in
// x = (t - t_mid)/t_half, with t_mid and t_half the middle and the half range of t over the
// samples used: x runs from -1 to 1 there, and the powers of x are far from parallel. The map
// is linear and exact (binomial expansion) and is applied before the model reads the values
// (each C rounded to REAL as fsm.txt holds it), so it changes the solver's path and the
// coordinates the covariance is taken in, never the model.
//
// The report gives the coefficients of fsm.txt, their sigmas and correlations carried through
// the map, the P's with their small correlations, and the continuum's level and slope at the
// middle of the used range.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "fit/covariance.hpp"
#include "fit/parameter_set.hpp"

namespace kest::fit {

// t of a sample as main10 computes it: the wavelength times 0.001 as REAL, in double.
double continuum_t(REAL X);

// Fills set.centred from the samples used (their indices into X): the basis is taken when
// `wanted`, C0..Cd with d >= 1 are free and unbounded, and the used t span a range; t_mid and
// t_half are filled in any case (the level and slope of the report are taken there).
void choose_continuum_basis(ParameterSet& set, std::span<const REAL> X, std::span<const std::size_t> used,
                            bool wanted);

// The point of the fit's coordinates where the free parameters have the values `values` (as
// named in set.free), and back.
std::vector<double> coordinates_of(const ParameterSet& set, std::span<const double> values);
std::vector<double> values_of(const ParameterSet& set, std::span<const double> coordinates);

// The covariance of the free parameters as fsm.txt names them, from the one in the fit's
// coordinates.
Covariance covariance_in_values(const ParameterSet& set, const Covariance& in_coordinates);

// The name of coordinate j: "P1" for a centred coefficient, else the parameter's name.
std::string coordinate_name(const ParameterSet& set, std::size_t j);

// The continuum's level (flux) and slope (flux per wavelength unit) at t_mid, and their
// derivatives by the fit's coordinates; `fixed` gives the values of the continuum coefficients
// in the inputs (those not free stay there).
struct ContinuumAtMiddle {
  double level = 0, slope = 0;
  std::vector<double> level_gradient, slope_gradient;  // per coordinate
};
ContinuumAtMiddle continuum_at_middle(const ParameterSet& set, std::span<const double> coordinates,
                                      const std::array<double, 4>& fixed);

}  // namespace kest::fit

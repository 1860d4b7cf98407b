#pragma once
// The covariance of the fitted parameters from the Jacobian of the residuals at the end of the
// fit: scale * (J^T J)^-1, with scale the reduced chi^2 (the residual variance) when the
// residuals are not weighted by uncertainties, and 1 when they are.
#include <cstddef>
#include <span>
#include <vector>

namespace kest::fit {

struct Covariance {
  // False when J^T J cannot be inverted: some combination of parameters does not change the
  // model (within the precision of the derivatives). sigma and correlation are then NaN.
  bool determined = false;
  std::vector<double> sigma;        // per parameter: the 1-sigma uncertainty
  std::vector<double> correlation;  // n x n, row-major
  // When J^T J cannot be inverted: the combinations of parameters that do not change the model,
  // one per singular direction, each n weights of unit length in the parameters scaled to
  // their effect on the model (the columns of J scaled to unit length), its largest weight
  // positive. A parameter that changes nothing alone is one direction by itself. Empty when
  // the Jacobian holds a value that is not finite.
  std::vector<std::vector<double>> null_space;
};

// J is row-major, m rows by n columns.
Covariance covariance_of(std::span<const double> J, std::size_t m, std::size_t n, double scale);

// The 1-sigma uncertainty of a quantity whose derivatives by the parameters are `gradient`:
// sqrt(g^T C g). 0 when every derivative is 0; NaN when a derivative that is not 0 meets an
// undetermined covariance or is not finite.
double propagated_sigma(std::span<const double> gradient, const Covariance& covariance);

}  // namespace kest::fit

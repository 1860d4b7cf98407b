#pragma once
// The coordinates Ceres works in. Parameters of a spectral fit are often strongly correlated
// (continuum coefficients of t = wavelength/1000 over a window a few per mille wide, an
// emission's TAU and AMPL), and Levenberg-Marquardt's damping then all but stops it along the
// long narrow valleys of chi^2 before it reaches their floor. So the free parameters without
// bounds move through one fixed linear map taken from the Jacobian J0 at the start: with the
// QR decomposition J0_U = Q R of their columns, the solver's coordinates are y = R (x - x0), in
// which those columns start orthonormal. Bounded parameters keep their own coordinate, so that
// their bounds stay bounds on one coordinate. The map changes the path of the solver, never the
// model, the residuals or the point it converges to.
#include <cstddef>
#include <span>
#include <vector>

#include "fit/parameter_set.hpp"

namespace kest::fit {

class SolverCoordinates {
 public:
  // J0: the Jacobian at the start (row-major, m rows), or empty for no map.
  SolverCoordinates(const ParameterSet& set, const std::vector<double>& start, std::span<const double> J0,
                    std::size_t m);

  // The solver's coordinates of the start.
  std::vector<double> start() const;
  // The parameters at the solver's coordinates y.
  std::vector<double> parameters(std::span<const double> y) const;
  // The Jacobian in the solver's coordinates from the one in the parameters (both m x n).
  void solver_jacobian(std::span<const double> J, std::span<double> J_solver) const;

 private:
  std::size_t n_;
  std::vector<double> start_;
  std::vector<std::size_t> mapped_;  // the unbounded parameters, in order
  std::vector<double> T_;            // R^-1, mapped x mapped, row-major; empty: no map
};

}  // namespace kest::fit

/*
 * Builds, once at construction, the linear map for the unbounded parameters and applies it to
 * points and Jacobians. T_ holds R^-1 of those columns of J0, and with T_ empty every method is
 * the identity. parameters gives x = x0 + T y on the mapped entries, and solver_jacobian gives J
 * T, the chain rule for that map.
 */
#include "fit/solver_coordinates.hpp"

#include <Eigen/Dense>
#include <cmath>

namespace kest::fit {

namespace {

// A diagonal element of R below this fraction of the largest marks columns that are dependent
// at the start: no map is taken then.
constexpr double dependent_columns = 1e-12;

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

}  // namespace

SolverCoordinates::SolverCoordinates(const ParameterSet& set, const std::vector<double>& start,
                                     std::span<const double> J0, std::size_t m)
    : n_(set.free.size()), start_(start) {
  for (std::size_t j = 0; j < n_; ++j) {
    const Bounds& b = set.free[j].bounds;
    if (!std::isfinite(b.lo) && !std::isfinite(b.hi)) mapped_.push_back(j);
  }
  // No map is taken without a Jacobian or an unbounded parameter, or with fewer rows than mapped
  // columns, since R could not then be of full rank.
  if (J0.empty() || mapped_.empty() || m < mapped_.size()) return;
  const auto u = static_cast<Eigen::Index>(mapped_.size());
  Matrix columns(static_cast<Eigen::Index>(m), u);
  for (std::size_t i = 0; i < m; ++i) {
    for (Eigen::Index k = 0; k < u; ++k) columns(static_cast<Eigen::Index>(i), k) = J0[i * n_ + mapped_[static_cast<std::size_t>(k)]];
  }
  const Eigen::HouseholderQR<Matrix> qr(columns);
  const Matrix R = qr.matrixQR().topRows(u).triangularView<Eigen::Upper>();
  const Eigen::VectorXd diagonal = R.diagonal().cwiseAbs();
  // A diagonal element below 1e-12 of the largest, or a non-finite R, drops the map rather than
  // inverting it.
  if (!(diagonal.minCoeff() > dependent_columns * diagonal.maxCoeff()) || !R.allFinite()) return;
  const Matrix T = R.triangularView<Eigen::Upper>().solve(Matrix::Identity(u, u));
  if (!T.allFinite()) return;
  T_.assign(T.data(), T.data() + T.size());
}

std::vector<double> SolverCoordinates::start() const {
  std::vector<double> y = start_;
  if (!T_.empty()) {
    // With a map, the mapped coordinates start at 0, since y = R(x0 - x0).
    for (const std::size_t j : mapped_) y[j] = 0.0;
  }
  return y;
}

std::vector<double> SolverCoordinates::parameters(std::span<const double> y) const {
  std::vector<double> x(y.begin(), y.end());
  if (T_.empty()) return x;
  const std::size_t u = mapped_.size();
  for (std::size_t a = 0; a < u; ++a) {
    double moved = 0;
    // T is upper triangular, so row a sums only from b = a.
    for (std::size_t b = a; b < u; ++b) moved += T_[a * u + b] * y[mapped_[b]];
    x[mapped_[a]] = start_[mapped_[a]] + moved;
  }
  return x;
}

void SolverCoordinates::solver_jacobian(std::span<const double> J, std::span<double> J_solver) const {
  std::copy(J.begin(), J.end(), J_solver.begin());
  if (T_.empty()) return;
  const std::size_t u = mapped_.size();
  const std::size_t m = J.size() / n_;
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t b = 0; b < u; ++b) {
      double sum = 0;
      // Column b of J T takes only rows a <= b of T.
      for (std::size_t a = 0; a <= b; ++a) sum += J[i * n_ + mapped_[a]] * T_[a * u + b];
      J_solver[i * n_ + mapped_[b]] = sum;
    }
  }
}

}  // namespace kest::fit

#include "fit/covariance.hpp"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kest::fit {

namespace {

// The smallest singular value of the column-normalised Jacobian, relative to the largest, below
// which J^T J counts as singular: finite differences carry relative errors of about 1e-5, so a
// combination of parameters whose effect is 1e-9 of the others' is none.
constexpr double singular_ratio = 1e-9;

}  // namespace

Covariance covariance_of(std::span<const double> J, std::size_t m, std::size_t n, double scale) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Covariance c;
  c.sigma.assign(n, nan);
  c.correlation.assign(n * n, nan);
  if (n == 0 || m < n || !std::isfinite(scale)) return c;

  using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  const Eigen::Map<const Matrix> jacobian(J.data(), static_cast<Eigen::Index>(m), static_cast<Eigen::Index>(n));
  // Columns scaled to unit length, so that the test of singularity does not depend on units.
  const Eigen::VectorXd norms = jacobian.colwise().norm().transpose();
  for (Eigen::Index j = 0; j < norms.size(); ++j) {
    if (!std::isfinite(norms[j])) return c;
  }
  // A column of zeros: the parameter changes nothing; the others are judged among themselves.
  std::vector<Eigen::Index> acting;
  for (Eigen::Index j = 0; j < norms.size(); ++j) {
    if (norms[j] > 0) {
      acting.push_back(j);
    } else {
      c.null_space.emplace_back(n, 0.0);
      c.null_space.back()[static_cast<std::size_t>(j)] = 1.0;
    }
  }
  if (acting.empty()) return c;
  Matrix scaled(static_cast<Eigen::Index>(m), static_cast<Eigen::Index>(acting.size()));
  for (std::size_t k = 0; k < acting.size(); ++k) {
    scaled.col(static_cast<Eigen::Index>(k)) = jacobian.col(acting[k]) / norms[acting[k]];
  }
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(scaled, Eigen::ComputeThinV);
  const Eigen::VectorXd s = svd.singularValues();
  for (Eigen::Index k = 0; k < s.size(); ++k) {
    if (s[k] > singular_ratio * s[0]) continue;
    std::vector<double> direction(n, 0.0);
    const Eigen::VectorXd v = svd.matrixV().col(k);
    Eigen::Index largest = 0;
    v.cwiseAbs().maxCoeff(&largest);
    const double sign = v[largest] < 0 ? -1.0 : 1.0;
    for (std::size_t a = 0; a < acting.size(); ++a) {
      direction[static_cast<std::size_t>(acting[a])] = sign * v[static_cast<Eigen::Index>(a)];
    }
    c.null_space.push_back(std::move(direction));
  }
  if (!c.null_space.empty()) return c;

  // (J^T J)^-1 = D^-1 V S^-2 V^T D^-1 with J D^-1 = U S V^T.
  const Eigen::MatrixXd V = svd.matrixV();
  const Eigen::MatrixXd inner = V * s.array().square().inverse().matrix().asDiagonal() * V.transpose();
  const Eigen::MatrixXd covariance =
      scale * norms.cwiseInverse().asDiagonal() * inner * norms.cwiseInverse().asDiagonal();
  c.determined = true;
  for (std::size_t j = 0; j < n; ++j) {
    c.sigma[j] = std::sqrt(covariance(static_cast<Eigen::Index>(j), static_cast<Eigen::Index>(j)));
  }
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = 0; b < n; ++b) {
      const double cov = covariance(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b));
      c.correlation[a * n + b] = a == b ? 1.0 : cov / (c.sigma[a] * c.sigma[b]);
    }
  }
  return c;
}

double propagated_sigma(std::span<const double> g, const Covariance& c) {
  const std::size_t n = g.size();
  double variance = 0;
  for (std::size_t a = 0; a < n; ++a) {
    if (g[a] == 0) continue;
    for (std::size_t b = 0; b < n; ++b) {
      if (g[b] == 0) continue;
      variance += g[a] * g[b] * c.correlation[a * n + b] * c.sigma[a] * c.sigma[b];
    }
  }
  return std::isnan(variance) ? variance : std::sqrt(std::max(variance, 0.0));
}

}  // namespace kest::fit

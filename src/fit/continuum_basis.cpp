/*
 * Lets a fit of the cubic continuum in t (the wavelength times thousandth_real) work in centred
 * coordinates P_j, the coefficients of the same polynomial in x = (t - t_mid)/t_half over the used
 * samples. choose_continuum_basis decides once whether the free coefficients allow this and
 * records their indices in set.centred. coordinates_of and values_of map between C and P, and
 * covariance_in_values carries a covariance in P back to C. continuum_at_middle gives the level
 * and slope at t_mid with their gradients.
 */
#include "fit/continuum_basis.hpp"

#include <algorithm>
#include <cmath>

#include "engine/constants.hpp"

namespace kest::fit {

namespace {

// Rows of Pascal's triangle: binomial[n][k] is n choose k up to the cubic's power 3.
constexpr std::array<std::array<double, 4>, 4> binomial{{{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}}};

int power_of(FitTarget target) {
  switch (target) {
    case FitTarget::C0: return 0;
    case FitTarget::C1: return 1;
    case FitTarget::C2: return 2;
    case FitTarget::C3: return 3;
    case FitTarget::component:
    case FitTarget::DISC_SHIFT:
    case FitTarget::DISC_SCALE: break;
  }
  return -1;
}

// dC_k/dP_j: the coefficient of t^k in (x)^j = ((t - t_mid)/t_half)^j, for j >= k.
double C_by_P(const CentredContinuum& c, int k, int j) {
  if (j < k) return 0;
  // For example P1 x gives P1/t_half to C1 and -P1 t_mid/t_half to C0.
  return binomial[j][k] * std::pow(-c.t_mid, j - k) / std::pow(c.t_half, j);
}

// dP_j/dC_k: the coefficient of x^j in t^k = (t_mid + t_half x)^k, for k >= j.
double P_by_C(const CentredContinuum& c, int j, int k) {
  if (k < j) return 0;
  // For example C2 t^2 gives C2 t_mid^2 to P0, 2 C2 t_mid t_half to P1 and C2 t_half^2 to P2.
  return binomial[k][j] * std::pow(c.t_mid, k - j) * std::pow(c.t_half, j);
}

}  // namespace

double continuum_t(REAL X) { return to_double(X) * to_double(thousandth_real); }

void choose_continuum_basis(ParameterSet& set, std::span<const REAL> X, std::span<const std::size_t> used,
                            bool wanted) {
  CentredContinuum& c = set.centred;
  c = CentredContinuum{};
  if (used.empty()) return;
  // t_mid and t_half come from the extreme t of the used samples, so x runs from -1 to 1 over
  // them; with a single wavelength t_half is 0 and the basis stays off.
  double lo = INFINITY, hi = -INFINITY;
  for (const std::size_t i : used) {
    lo = std::min(lo, continuum_t(X[i]));
    hi = std::max(hi, continuum_t(X[i]));
  }
  c.t_mid = (lo + hi) / 2;
  c.t_half = (hi - lo) / 2;
  std::array<int, 4> free_at{-1, -1, -1, -1};
  for (std::size_t j = 0; j < set.free.size(); ++j) {
    const FreeParameter& p = set.free[j];
    const int k = power_of(p.name.target);
    if (k < 0) continue;
    // A finite bound on any continuum coefficient leaves the basis off, since it cannot be carried
    // over to the P.
    if (std::isfinite(p.bounds.lo) || std::isfinite(p.bounds.hi)) return;  // a bound binds one C alone
    free_at[static_cast<std::size_t>(k)] = static_cast<int>(j);
  }
  int degree = -1;
  while (degree < 3 && free_at[static_cast<std::size_t>(degree + 1)] >= 0) ++degree;
  for (int k = degree + 1; k < 4; ++k) {
    if (free_at[static_cast<std::size_t>(k)] >= 0) return;  // not C0..Cd: the powers stay as they are
  }
  if (!wanted || degree < 1 || !(c.t_half > 0)) return;
  c.active = true;
  c.degree = degree;
  for (int k = 0; k <= degree; ++k) {
    c.index[static_cast<std::size_t>(k)] = static_cast<std::size_t>(free_at[static_cast<std::size_t>(k)]);
    set.free[c.index[static_cast<std::size_t>(k)]].centred = true;
  }
}

std::vector<double> coordinates_of(const ParameterSet& set, std::span<const double> values) {
  std::vector<double> y(values.begin(), values.end());
  const CentredContinuum& c = set.centred;
  if (!c.active) return y;
  for (int j = 0; j <= c.degree; ++j) {
    double P = 0;
    // Only t^k with k >= j has an x^j term, so P_j sums from k = j; values that are not continuum
    // coefficients are copied as they are.
    for (int k = j; k <= c.degree; ++k) P += P_by_C(c, j, k) * values[c.index[static_cast<std::size_t>(k)]];
    y[c.index[static_cast<std::size_t>(j)]] = P;
  }
  return y;
}

std::vector<double> values_of(const ParameterSet& set, std::span<const double> coordinates) {
  std::vector<double> v(coordinates.begin(), coordinates.end());
  const CentredContinuum& c = set.centred;
  if (!c.active) return v;
  for (int k = 0; k <= c.degree; ++k) {
    double C = 0;
    for (int j = k; j <= c.degree; ++j) C += C_by_P(c, k, j) * coordinates[c.index[static_cast<std::size_t>(j)]];
    v[c.index[static_cast<std::size_t>(k)]] = C;
  }
  return v;
}

Covariance covariance_in_values(const ParameterSet& set, const Covariance& in) {
  const CentredContinuum& c = set.centred;
  if (!c.active || !in.determined) return in;
  const std::size_t n = in.sigma.size();
  // D: d value_a / d coordinate_b, the identity but in the continuum's block.
  std::vector<double> D(n * n, 0.0), covariance(n * n), out(n * n, 0.0);
  // D is the Jacobian of values by coordinates, the identity except in the continuum block, and
  // out becomes D times the covariance times D transposed.
  for (std::size_t a = 0; a < n; ++a) D[a * n + a] = 1;
  for (int k = 0; k <= c.degree; ++k) {
    for (int j = 0; j <= c.degree; ++j) {
      D[c.index[static_cast<std::size_t>(k)] * n + c.index[static_cast<std::size_t>(j)]] = C_by_P(c, k, j);
    }
  }
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = 0; b < n; ++b) covariance[a * n + b] = in.correlation[a * n + b] * in.sigma[a] * in.sigma[b];
  }
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = 0; b < n; ++b) {
      double sum = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (D[a * n + i] == 0) continue;
        for (std::size_t j = 0; j < n; ++j) sum += D[a * n + i] * covariance[i * n + j] * D[b * n + j];
      }
      out[a * n + b] = sum;
    }
  }
  Covariance result = in;
  for (std::size_t a = 0; a < n; ++a) result.sigma[a] = std::sqrt(out[a * n + a]);
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = 0; b < n; ++b) {
      result.correlation[a * n + b] = a == b ? 1.0 : out[a * n + b] / (result.sigma[a] * result.sigma[b]);
    }
  }
  return result;
}

std::string coordinate_name(const ParameterSet& set, std::size_t j) {
  const FreeParameter& p = set.free[j];
  if (!p.centred) return p.name.text();
  const char name[3] = {'P', static_cast<char>('0' + power_of(p.name.target)), '\0'};
  return name;
}

ContinuumAtMiddle continuum_at_middle(const ParameterSet& set, std::span<const double> coordinates,
                                      const std::array<double, 4>& fixed) {
  const CentredContinuum& c = set.centred;
  const std::size_t n = set.free.size();
  const std::vector<double> values = values_of(set, coordinates);
  std::array<double, 4> C = fixed;
  for (std::size_t j = 0; j < n; ++j) {
    const int k = power_of(set.free[j].name.target);
    if (k >= 0) C[static_cast<std::size_t>(k)] = values[j];
  }
  ContinuumAtMiddle m;
  const double t = c.t_mid, per_wavelength = to_double(thousandth_real);
  // Horner form of the cubic and its derivative at t_mid; dt/dX is thousandth_real, which makes
  // the slope per wavelength unit.
  m.level = ((C[3] * t + C[2]) * t + C[1]) * t + C[0];
  m.slope = ((3 * C[3] * t + 2 * C[2]) * t + C[1]) * per_wavelength;
  m.level_gradient.assign(n, 0.0);
  m.slope_gradient.assign(n, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    const int k = power_of(set.free[j].name.target);
    if (k < 0) continue;
    if (set.free[j].centred) {
      // At x = 0: the level is P0, the slope P1/t_half per unit of t.
      m.level_gradient[j] = k == 0 ? 1.0 : 0.0;
      m.slope_gradient[j] = k == 1 ? per_wavelength / c.t_half : 0.0;
    } else {
      // Uncentred, d level/d C_k is t^k and d slope/d C_k is k t^(k-1) times the same wavelength
      // factor.
      m.level_gradient[j] = std::pow(t, k);
      m.slope_gradient[j] = k > 0 ? k * std::pow(t, k - 1) * per_wavelength : 0.0;
    }
  }
  return m;
}

}  // namespace kest::fit

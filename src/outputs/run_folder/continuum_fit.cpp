/*
 * Fits a polynomial continuum by weighted least squares in a centred and scaled wavelength, either
 * to the samples in user windows or to those left after repeated clipping. Both paths build a use
 * mask over the sample columns, pass it to least_squares_polynomial, and turn the result into a
 * ContinuumFit with the unweighted residual rms of the samples used. The clipped path keeps its
 * last successful fit when a refit fails. An empty window or too few samples is thrown as an input
 * error whose text gives the counts.
 */
#include "outputs/run_folder/continuum_fit.hpp"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "errors/command_error.hpp"
#include "outputs/run_folder/robust_statistics.hpp"

namespace kest::run_folder {

namespace {

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic>;

std::size_t count_used(const std::vector<bool>& use) {
  return static_cast<std::size_t>(std::count(use.begin(), use.end(), true));
}

// Repeated wavelengths add no rank to the design matrix, so degree d needs d + 1 distinct values.
// After sorting, unique moves the duplicates to the end, so 6500, 6500, 6510 counts 2.
std::size_t different_wavelengths(const FitSamples& samples, const std::vector<bool>& use) {
  std::vector<double> used;
  for (std::size_t i = 0; i < use.size(); ++i) {
    if (use[i]) used.push_back(samples.wavelengths[i]);
  }
  std::sort(used.begin(), used.end());
  return static_cast<std::size_t>(std::unique(used.begin(), used.end()) - used.begin());
}

// "3 samples", or "3 samples at 2 different wavelengths" when some share one.
std::string samples_text(const FitSamples& samples, const std::vector<bool>& use) {
  const std::size_t count = count_used(use), different = different_wavelengths(samples, use);
  std::string text = std::to_string(count) + (count == 1 ? " sample" : " samples");
  if (different == count) return text;
  return text + " at " + std::to_string(different) + (different == 1 ? " wavelength" : " different wavelengths");
}

// "... a continuum of degree 2 needs samples at 3 different wavelengths at least"
std::string needs_text(int degree) {
  return "a continuum of degree " + std::to_string(degree) + " needs samples at " + std::to_string(degree + 1) +
         (degree == 0 ? " wavelength" : " different wavelengths") + " at least";
}

double residual_rms(const FitSamples& samples, const std::vector<bool>& use, const CentredPolynomial& p) {
  double sum = 0.0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < use.size(); ++i) {
    if (!use[i]) continue;
    const double r = samples.fluxes[i] - p.at(samples.wavelengths[i]);
    sum += r * r;
    ++count;
  }
  return count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
}

ContinuumFit fit_of(const FitSamples& samples, const std::vector<bool>& use, const CentredPolynomial& p,
                    int rounds) {
  return ContinuumFit{p, count_used(use), rounds, residual_rms(samples, use, p)};
}

}  // namespace

double CentredPolynomial::at(double wavelength) const {
  const double x = (wavelength - middle) / half_range;
  double value = 0.0;
  // Horner's rule from the highest coefficient: for coefficients {1, 2, 3} at x = 2 it gives (3 *
  // 2 + 2) * 2 + 1 = 17.
  for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c) value = value * x + *c;
  return value;
}

double CentredPolynomial::slope_at(double wavelength) const {
  const double x = (wavelength - middle) / half_range;
  double slope = 0.0;
  // Horner's rule on the derivative, taking k * c_k for k from the top down to 1. An empty or
  // constant polynomial gives 0. Dividing by half_range turns d/dx into a slope per Å.
  for (std::size_t k = coefficients.size(); k-- > 1;) slope = slope * x + static_cast<double>(k) * coefficients[k];
  return slope / half_range;
}

FitSamples fit_samples(const spectra::ImportedSamples& samples) {
  FitSamples fit;
  // Wavelengths pass through REAL, so the fit sees the same rounded values main10 reads. Fluxes
  // and uncertainties are copied unchanged.
  for (const double w : samples.wavelengths) fit.wavelengths.push_back(to_double(to_real(w)));
  fit.fluxes.assign(samples.fluxes.begin(), samples.fluxes.end());
  fit.uncertainties.assign(samples.uncertainties.begin(), samples.uncertainties.end());
  return fit;
}

std::optional<CentredPolynomial> least_squares_polynomial(const FitSamples& samples, const std::vector<bool>& use,
                                                          int degree) {
  if (degree < 0 || different_wavelengths(samples, use) < static_cast<std::size_t>(degree) + 1) return std::nullopt;
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (std::size_t i = 0; i < use.size(); ++i) {
    if (!use[i]) continue;
    low = std::min(low, samples.wavelengths[i]);
    high = std::max(high, samples.wavelengths[i]);
  }
  CentredPolynomial p;
  p.middle = 0.5 * (low + high);
  // One wavelength (degree 0 only): x is 0 whatever the scale.
  p.half_range = high > low ? 0.5 * (high - low) : 1.0;

  const auto columns = static_cast<Eigen::Index>(degree + 1);
  Matrix design(static_cast<Eigen::Index>(count_used(use)), columns);
  Eigen::VectorXd observed(design.rows());
  const bool weighted = !samples.uncertainties.empty();
  Eigen::Index row = 0;
  for (std::size_t i = 0; i < use.size(); ++i) {
    if (!use[i]) continue;
    // Scaling each row and its observed flux by 1 / sigma makes the plain least-squares residuals
    // r / sigma, so their squares carry weight 1 / sigma^2.
    const double weight = weighted ? 1.0 / samples.uncertainties[i] : 1.0;  // the square root of 1 / sigma^2
    const double x = (samples.wavelengths[i] - p.middle) / p.half_range;
    double power = weight;
    for (Eigen::Index k = 0; k < columns; ++k) {
      design(row, k) = power;
      power *= x;
    }
    observed(row) = weight * samples.fluxes[i];
    ++row;
  }
  // Column-pivoting QR solves the overdetermined system in the least-squares sense and reports a
  // rank. A rank below degree + 1 means the columns cannot fix every coefficient.
  const Eigen::ColPivHouseholderQR<Matrix> qr(design);
  if (qr.rank() < columns) return std::nullopt;
  const Eigen::VectorXd c = qr.solve(observed);
  // A result that is not finite, as non-finite inputs produce, counts as no fit.
  if (!c.allFinite()) return std::nullopt;
  p.coefficients.assign(c.data(), c.data() + c.size());
  return p;
}

ContinuumFit fit_continuum_in_windows(const FitSamples& samples, const std::vector<spectra::Window>& windows,
                                      int degree) {
  const std::string all_windows = spectra::windows_text(windows);
  std::vector<bool> use(samples.wavelengths.size(), false);
  for (const spectra::Window& w : windows) {
    bool any = false;
    for (std::size_t i = 0; i < use.size(); ++i) {
      // A sample in overlapping windows only sets its flag again. `any` records whether this
      // window caught at least one sample.
      if (samples.wavelengths[i] >= w.low && samples.wavelengths[i] <= w.high) use[i] = any = true;
    }
    if (!any) {
      const auto [low, high] = std::minmax_element(samples.wavelengths.begin(), samples.wavelengths.end());
      throw input_error("--continuum " + all_windows + ": no sample lies in the window " + spectra::window_text(w) +
                        " (the samples written cover " + spectra::angstrom_text(*low) + " to " +
                        spectra::angstrom_text(*high) + " A)");
    }
  }
  const std::optional<CentredPolynomial> p = least_squares_polynomial(samples, use, degree);
  if (!p) {
    throw input_error("--continuum " + all_windows + ": the windows hold " + samples_text(samples, use) + "; " +
                      needs_text(degree));
  }
  return fit_of(samples, use, *p, 0);
}

ContinuumFit fit_continuum_clipped(const FitSamples& samples, int degree) {
  std::vector<bool> use(samples.wavelengths.size(), true);
  std::optional<CentredPolynomial> p = least_squares_polynomial(samples, use, degree);
  if (!p) {
    throw input_error("--continuum auto: the spectrum has " + samples_text(samples, use) + "; " + needs_text(degree));
  }
  const bool weighted = !samples.uncertainties.empty();
  int rounds = 0;
  // When weighted, each round's residuals are divided by sigma, so the limits are in units of
  // uncertainty.
  while (rounds < most_clipping_rounds) {
    std::vector<double> residuals(use.size());
    std::vector<double> used_residuals;
    for (std::size_t i = 0; i < use.size(); ++i) {
      residuals[i] = samples.fluxes[i] - p->at(samples.wavelengths[i]);
      if (weighted) residuals[i] /= samples.uncertainties[i];
      if (use[i]) used_residuals.push_back(residuals[i]);
    }
    // The spread is taken about 0, the fit's own centre, from the used samples only. The limits
    // are then applied to every sample, so a clipped sample can come back.
    const double spread = robust_spread(used_residuals, 0.0);
    if (!(spread > 0.0)) break;
    std::vector<bool> next(use.size());
    for (std::size_t i = 0; i < use.size(); ++i) {
      next[i] = residuals[i] >= -clip_below * spread && residuals[i] <= clip_above * spread;
    }
    // An unchanged mask would give the same fit, so the loop has converged.
    if (next == use) break;
    std::optional<CentredPolynomial> refit = least_squares_polynomial(samples, next, degree);
    // When the new mask leaves too few distinct wavelengths, the previous mask and fit are kept.
    if (!refit) break;
    use = std::move(next);
    p = std::move(refit);
    ++rounds;
  }
  return fit_of(samples, use, *p, rounds);
}

}  // namespace kest::run_folder

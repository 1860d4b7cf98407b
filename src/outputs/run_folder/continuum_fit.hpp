#pragma once
// The continuum of a starting run folder fitted to the imported samples: a polynomial of degree
// 0 to 3 by least squares, weighted by 1 / sigma^2 where the samples have uncertainties, in the
// centred and scaled variable x = (lambda - middle) / half_range over the samples used, so that
// the fit is well conditioned wherever the wavelengths lie. It is fitted either to the samples
// inside wavelength windows chosen by the user, or to the samples left after clipping lines:
//
// Clipping. Start from the fit to every sample. Then repeat: take each sample's residual r from
// the fit (over its uncertainty, where the samples have them), the robust spread s of the
// residuals of the samples used (1.4826 times the median of their |r|: the fit is their
// centre), use every sample with -2 s <= r <= 3 s (robust_statistics.hpp; a sample clipped in
// one round may come back in the next), and fit again. Stop when the samples used no longer
// change, when s is 0, after 100 rounds, or when a round would leave fewer samples than the
// degree needs (the last fit stands then). On noise alone the limits settle near -1.9 and +2.9
// noise sigma, 97 % of the samples are used and the continuum lies about 0.07 sigma above the
// true one. Lines are shed where they stand out of the noise; the shallow wings of a broad line
// that covers most of the samples stay, and pull the continuum down there: windows chosen on
// the spectrum are the better fit for such a region.
#include <cstddef>
#include <optional>
#include <vector>

#include "inputs/spectra/sample_selection.hpp"

namespace kest::run_folder {

// main10's continuum is a cubic.
inline constexpr int highest_continuum_degree = 3;

struct CentredPolynomial {
  double middle = 0.0;               // Å
  double half_range = 1.0;           // Å, positive
  std::vector<double> coefficients;  // of x^0 .. x^degree, x = (lambda - middle) / half_range

  double at(double wavelength) const;
  double slope_at(double wavelength) const;  // per Å
};

// The samples a continuum is fitted to, in parallel columns: wavelengths, fluxes, and either no
// uncertainties (an unweighted fit) or one positive uncertainty per sample.
struct FitSamples {
  std::vector<double> wavelengths;
  std::vector<double> fluxes;
  std::vector<double> uncertainties;
};

// The samples as FDftn.txt holds them, so as main10 reads them: wavelengths rounded to REAL.
FitSamples fit_samples(const spectra::ImportedSamples& samples);

struct ContinuumFit {
  CentredPolynomial polynomial;
  std::size_t samples_used = 0;
  int clipping_rounds = 0;    // the fits after the first; 0 for windows
  double residual_rms = 0.0;  // of the samples used, in flux units, unweighted
};

// The least-squares polynomial of `degree` through the samples whose `use` is set, or nothing
// when they do not fix one (fewer than degree + 1 different wavelengths, or a result that is not
// finite).
std::optional<CentredPolynomial> least_squares_polynomial(const FitSamples& samples, const std::vector<bool>& use,
                                                          int degree);

// The fit to the samples inside `windows` (both ends included; a sample in two windows counts
// once). Throws CommandError (input) when a window holds no sample, or when the windows hold
// too few for the degree.
ContinuumFit fit_continuum_in_windows(const FitSamples& samples, const std::vector<spectra::Window>& windows,
                                      int degree);

// The fit to the samples left after clipping lines. Throws CommandError (input) when the samples
// are too few for the degree.
ContinuumFit fit_continuum_clipped(const FitSamples& samples, int degree);

}  // namespace kest::run_folder

/*
 * Computes the starting calibration for --init: the value of model flux 1 and, with --continuum,
 * the continuum coefficients for fsm.txt. Without a choice, the level comes from the fluxes alone.
 * With one, a polynomial is fitted in the given windows or by clipping lines. It is evaluated at
 * the middle of the wavelength range, scaled into fsm.txt's coefficients and described in the
 * report. A warning is added when those coefficients stray from the fit by more than a tenth of
 * the relative scatter.
 */
#include "commands/import/starting_calibration.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "outputs/run_folder/continuum_coefficients.hpp"
#include "outputs/run_folder/continuum_fit.hpp"
#include "outputs/run_folder/robust_statistics.hpp"
#include "record_io/read_back_text.hpp"

namespace kest::import_command {

namespace {

// fsm.txt's coefficients may change the fitted continuum by up to this fraction of the fit's
// residual rms before the import warns: a tenth of the scatter adds a five-hundredth to it in
// quadrature (sqrt(1 + 0.1^2) = 1.005), which no fit can tell from noise.
constexpr double noticeable_share_of_scatter = 0.1;

std::string number_text(const char* format, double value) {
  char text[48];
  // snprintf cuts a longer result to 47 characters, and the result always ends in a terminating
  // zero.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string fit_line(const ContinuumChoice& choice, const run_folder::ContinuumFit& fit, bool weighted,
                     std::size_t sample_count, double middle) {
  std::string line = "continuum of degree " + std::to_string(choice.degree) + " fitted to ";
  // No windows means the clipped fit, reported as used-of-total samples and rounds. For example:
  // "950 of 1000 samples, lines clipped in 3 rounds".
  if (choice.windows.empty()) {
    line += std::to_string(fit.samples_used) + " of " + std::to_string(sample_count) + " samples, lines clipped in " +
            std::to_string(fit.clipping_rounds) + (fit.clipping_rounds == 1 ? " round" : " rounds") +
            (fit.clipping_rounds == run_folder::most_clipping_rounds ? ", the most, without settling" : "") +
            " (samples from -" + number_text("%g", run_folder::clip_below) + " to +" +
            number_text("%g", run_folder::clip_above) + " robust sigma about the fit kept)";
  } else {
    line += std::to_string(fit.samples_used) + (fit.samples_used == 1 ? " sample" : " samples") + " in " +
            spectra::windows_text(choice.windows);
  }
  // The fit counts as weighted whenever the samples carry uncertainties.
  line += weighted ? ", weighted by their uncertainties" : ", unweighted";
  return line + ": " + read_back_text(to_real(fit.polynomial.at(middle))) + " at " + spectra::angstrom_text(middle) +
         " A, the middle of the spectrum; slope " + number_text("%.4g", fit.polynomial.slope_at(middle)) +
         " per A; residual rms " + number_text("%.4g", fit.residual_rms);
}

}  // namespace

StartingCalibration starting_calibration(const std::optional<ContinuumChoice>& choice,
                                         const spectra::ImportedSamples& samples) {
  StartingCalibration calibration;
  if (!choice) {
    // Only the level is set here. The continuum and the report keep their defaults.
    calibration.level = run_folder::continuum_level(samples.fluxes);
    return calibration;
  }
  const run_folder::FitSamples fit_samples = run_folder::fit_samples(samples);
  const run_folder::ContinuumFit fit =
      choice->windows.empty() ? run_folder::fit_continuum_clipped(fit_samples, choice->degree)
                              : run_folder::fit_continuum_in_windows(fit_samples, choice->windows, choice->degree);
  // The middle is halfway between the extreme wavelengths, not the middle sample. For example,
  // 6500 and 6700 give 6600.
  const auto [low, high] = std::minmax_element(fit_samples.wavelengths.begin(), fit_samples.wavelengths.end());
  const double middle = 0.5 * (*low + *high);
  calibration.level = run_folder::fitted_continuum_level(fit.polynomial.at(middle), samples.fluxes);
  // The polynomial is scaled by the level, so model flux 1 is the fitted flux at the middle.
  calibration.continuum.coefficients = run_folder::model_continuum(fit.polynomial, calibration.level.value);
  calibration.continuum.description = "fitted, degree " + std::to_string(choice->degree);
  calibration.report.push_back(
      fit_line(*choice, fit, !samples.uncertainties.empty(), fit_samples.wavelengths.size(), middle));

  const double deviation = run_folder::largest_continuum_deviation(
      calibration.continuum.coefficients, fit.polynomial, calibration.level.value, fit_samples.wavelengths);
  // The residual rms is divided by the level so that the scatter is in units of model flux 1, the
  // same units as the deviation. For example, an rms of 2 at level 100 gives 0.02, and a deviation
  // above 0.002 warns.
  const double scatter = fit.residual_rms / to_double(calibration.level.value);
  if (deviation > noticeable_share_of_scatter * scatter) {
    calibration.report.push_back(
        "warning: main10's continuum from fsm.txt's C0..C3 differs from the fit by up to " +
        number_text("%.2g", deviation) + " of model flux 1 (single-precision terms in lambda/1000 that cancel), " +
        "more than a tenth of the residual rms, " + number_text("%.2g", scatter) +
        "; a lower --continuum-degree keeps them closer");
  }
  return calibration;
}

}  // namespace kest::import_command

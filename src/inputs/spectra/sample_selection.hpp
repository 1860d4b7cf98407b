#pragma once
// From a spectrum as read to the samples main10 gets: vacuum wavelengths converted to air when
// asked, the samples of a wavelength window kept, and the samples main10 cannot use (a flux that
// is not a finite single-precision number, an uncertainty that is not positive) left out and
// counted.
#include "engine/real_arithmetic.hpp"
#include <cstddef>
#include "errors/command_error.hpp"
#include <optional>
#include <string>
#include <vector>

#include "inputs/spectra/imported_spectrum.hpp"
#include "run_files/capacity.hpp"

namespace kest::spectra {

// main10 holds at most this many samples.
inline constexpr std::size_t main10_max_samples = static_cast<std::size_t>(capacity);

// A wavelength range in Å, both ends included.
struct Window {
  double low = 0.0;
  double high = 0.0;
};

// A wavelength as messages show it: Å to 4 decimals, the precision of the published tables,
// without trailing zeros ("6562.8"); from 10^15 on in its shortest form.
std::string angstrom_text(double wavelength);

// A window as messages show it: "W1:W2".
std::string window_text(const Window& window);

// Windows as messages show them, as --continuum takes them: "W1:W2,W3:W4".
std::string windows_text(const std::vector<Window>& windows);

struct SelectionRequest {
  std::optional<Window> window;  // in the wavelengths written, so in air after a conversion
  bool convert_to_air = false;   // acts only on a spectrum whose wavelengths are in vacuum
};

// Parallel columns of the samples to write, in the order of the source.
struct ImportedSamples {
  std::vector<double> wavelengths;   // Å; each fits a single-precision number
  std::vector<REAL> fluxes;
  std::vector<REAL> uncertainties;  // empty, or one positive value per sample
};

struct SelectionCounts {
  std::size_t read = 0;                      // samples in the source
  std::size_t outside_window = 0;            // not counted as left out
  std::size_t wavelength_not_finite = 0;     // not a finite single-precision number
  std::size_t below_air_limit = 0;           // vacuum below 2000 Å: no air wavelength
  std::size_t flux_not_finite = 0;           // not a finite single-precision number
  std::size_t uncertainty_not_positive = 0;  // zero, negative or not finite
  std::size_t left_out() const {
    return wavelength_not_finite + below_air_limit + flux_not_finite + uncertainty_not_positive;
  }
};

struct Selection {
  ImportedSamples samples;
  SelectionCounts counts;
  bool converted_to_air = false;
};

// Throws CommandError (message without the file name) when no sample lies in the window, when
// fewer than two samples are left, or when more are left than main10 holds.
Selection select_samples(const ImportedSpectrum& spectrum, const SelectionRequest& request);

}  // namespace kest::spectra

#include "errors/command_error.hpp"
#include "inputs/spectra/sample_selection.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "inputs/spectra/air_wavelength.hpp"

namespace kest::spectra {

namespace {

// From this magnitude on a number in a message is no wavelength (a window's end can be any
// finite number): it is shown in its shortest form, which reads back as itself, instead of to
// 4 decimals, which would take up to 309 digits before the point.
constexpr double largest_fixed = 1e15;
// Room for 15 digits before the point, the point, 4 decimals and a sign; or for the shortest
// form of any double (at most 24 characters, as -2.2250738585072014e-308).
constexpr std::size_t number_chars = 32;

}  // namespace

std::string angstrom_text(double v) {
  char text[number_chars];
  if (!(std::fabs(v) < largest_fixed)) return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
  const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 4).ptr;
  std::string s(text, end);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string window_text(const Window& window) {
  return angstrom_text(window.low) + ":" + angstrom_text(window.high);
}

std::string windows_text(const std::vector<Window>& windows) {
  std::string text;
  for (const Window& window : windows) {
    if (!text.empty()) text += ',';
    text += window_text(window);
  }
  return text;
}

namespace {

constexpr double largest_real = std::numeric_limits<REAL>::max();

// A double that converts to a finite REAL without leaving the REAL range.
bool fits_real(double v) { return std::isfinite(v) && std::fabs(v) <= largest_real; }

std::string coverage(const std::vector<double>& wavelengths) {
  const auto [low, high] = std::minmax_element(wavelengths.begin(), wavelengths.end());
  return "the spectrum covers " + angstrom_text(*low) + " to " + angstrom_text(*high) + " A";
}

bool strictly_monotonic(const std::vector<double>& w) {
  const bool ascending = std::adjacent_find(w.begin(), w.end(), std::greater_equal<>()) == w.end();
  const bool descending = std::adjacent_find(w.begin(), w.end(), std::less_equal<>()) == w.end();
  return ascending || descending;
}

// For a spectrum longer than main10 holds: a window that keeps its first main10_max_samples
// samples, ending halfway to the next one.
std::string window_suggestion(const std::vector<double>& w) {
  if (!strictly_monotonic(w)) return "";
  const std::size_t last = main10_max_samples - 1;
  const double boundary = 0.5 * (w[last] + w[last + 1]);
  const double start = w.front();
  const bool ascending = w[1] > w[0];
  // Outer ends rounded outward to 4 decimals so the copied window keeps the end sample.
  const double low = ascending ? std::floor(start * 1e4) / 1e4 : boundary;
  const double high = ascending ? boundary : std::ceil(start * 1e4) / 1e4;
  return ", for example --window " + window_text(Window{low, high});
}

}  // namespace

Selection select_samples(const ImportedSpectrum& spectrum, const SelectionRequest& request) {
  Selection selection;
  SelectionCounts& counts = selection.counts;
  ImportedSamples& kept = selection.samples;
  selection.converted_to_air = request.convert_to_air && spectrum.vacuum;
  const bool with_uncertainties = !spectrum.uncertainties.empty();
  std::vector<double> usable_wavelengths;  // every finite (converted) wavelength, for messages
  counts.read = spectrum.wavelengths.size();

  for (std::size_t i = 0; i < spectrum.wavelengths.size(); ++i) {
    double wavelength = spectrum.wavelengths[i];
    if (!fits_real(wavelength)) {
      ++counts.wavelength_not_finite;
      continue;
    }
    if (selection.converted_to_air) {
      if (wavelength < air_wavelength_lower_limit) {
        ++counts.below_air_limit;
        continue;
      }
      wavelength = vacuum_to_air(wavelength);
    }
    usable_wavelengths.push_back(wavelength);
    if (request.window && (wavelength < request.window->low || wavelength > request.window->high)) {
      ++counts.outside_window;
      continue;
    }
    const double flux = spectrum.fluxes[i];
    if (!fits_real(flux)) {
      ++counts.flux_not_finite;
      continue;
    }
    if (with_uncertainties) {
      const double sigma = spectrum.uncertainties[i];
      if (!fits_real(sigma) || !(to_real(sigma) > 0.0f)) {
        ++counts.uncertainty_not_positive;
        continue;
      }
      kept.uncertainties.push_back(to_real(sigma));
    }
    kept.wavelengths.push_back(wavelength);
    kept.fluxes.push_back(to_real(flux));
  }

  if (request.window && !usable_wavelengths.empty() && counts.outside_window == usable_wavelengths.size()) {
    throw input_error("no sample lies in the window " + window_text(*request.window) + " (" +
                      coverage(usable_wavelengths) + ")");
  }
  if (kept.wavelengths.size() < 2) {
    throw input_error("fewer than two usable samples (" + std::to_string(kept.wavelengths.size()) + " of " +
                        std::to_string(counts.read) + ")");
  }
  if (kept.wavelengths.size() > main10_max_samples) {
    throw input_error(std::to_string(kept.wavelengths.size()) + " samples, but main10 takes at most " +
                        std::to_string(main10_max_samples) + ": keep a part with --window W1:W2" +
                        window_suggestion(kept.wavelengths) + " (" + coverage(kept.wavelengths) + ")");
  }
  return selection;
}

}  // namespace kest::spectra

// main10-plot's reading of a run folder on arbitrary bytes: the comparison file of the scale
// asked for (RDF.txt or RDF1.txt), continum.txt, fsm.txt (with disc-line.dat), qdqd.txt and
// FDftn.txt. The files are written in that order, inputs after results, so the reading is
// forced: the refusal of stale results goes by the files' times, which the bytes do not set.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "commands/plot/plot_command.hpp"
#include "fuzz_targets.hpp"
#include "input_files.hpp"
#include "errors/command_error.hpp"
#include "inputs/result_files/result_file_reader.hpp"
#include "invariants.hpp"
#include "run_files/capacity.hpp"
#include "run_files/fixed_files.hpp"
#include "scratch_folder.hpp"
#include "window_choice.hpp"

namespace kest::fuzz {

namespace {

// The input: an option byte (bit 0: the model flux scale instead of the observed one; bit 1: a
// window, its ends in the next two bytes), then the files in this order.
enum InputFile { COMPARISON, continuum_at, COMPONENTS, OBSERVED_SCALE, DISC_LINE, SPECTRUM, INPUT_FILES };
constexpr std::uint8_t MODEL_SCALE_BIT = 1;
constexpr std::uint8_t WINDOW_BIT = 2;
constexpr std::size_t OPTION_BYTES = 3;

bool all_finite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

void check_figure(const figure::FigureData& data, const plot::PlotOptions& options) {
  const std::size_t n = data.wavelength.size();
  check(n >= 1 && n <= static_cast<std::size_t>(capacity), "a figure has from 1 to 10000 samples");
  check(data.observation.size() == n && data.model.size() == n && data.continuum.size() == n &&
            data.residual.size() == n,
        "every curve of a figure has one value per sample");
  check(all_finite(data.wavelength) && all_finite(data.observation) && all_finite(data.model) &&
            all_finite(data.continuum) && all_finite(data.residual),
        "every value of a figure is finite");
  check(std::is_sorted(data.wavelength.begin(), data.wavelength.end()), "a figure's samples go by wavelength");
  if (options.window) {
    check(data.wavelength.front() >= options.window->low && data.wavelength.back() <= options.window->high,
          "every sample of a figure lies in its window");
  }
  check(std::isfinite(data.wavelength_range.low) && std::isfinite(data.wavelength_range.high) &&
            data.wavelength_range.low <= data.wavelength.front() &&
            data.wavelength_range.high >= data.wavelength.back(),
        "a figure's wavelength axis is finite and spans its samples");
  check(data.uncertainty.empty() ||
            (data.uncertainty.size() == n &&
             std::all_of(data.uncertainty.begin(), data.uncertainty.end(), [](double s) { return s > 0; }) &&
             all_finite(data.uncertainty)),
        "a figure's uncertainties are none, or one positive finite value per sample");
  for (const figure::Mark& mark : data.marks) {
    check(std::isfinite(mark.centre), "a component mark has a finite centre");
    check_one_printable_line(mark.label, "a component mark's label is one printable line");
  }
  check_one_printable_line(data.title, "a figure's title is one printable line");
  check_one_printable_line(data.subtitle, "a figure's subtitle is one printable line");
}

}  // namespace

void plot_reading_target(const std::uint8_t* data, std::size_t size) {
  if (size < OPTION_BYTES) return;
  plot::PlotOptions options;
  options.force = true;
  options.scale = (data[0] & MODEL_SCALE_BIT) != 0 ? plot::FluxScale::model_flux : plot::FluxScale::observed;
  const std::vector<std::string_view> files =
      split_files(std::string_view(reinterpret_cast<const char*>(data + OPTION_BYTES), size - OPTION_BYTES),
                  INPUT_FILES);
  const char* const names[INPUT_FILES] = {
      options.scale == plot::FluxScale::model_flux ? model_scale_result.name : observed_scale_result.name,
      continuum_result.name, component_file.name, observed_scale_file.name, disc_line_file.name, spectrum_file.name};
  const ScratchFolder folder;
  for (std::size_t i = 0; i < files.size(); ++i) folder.write(names[i], files[i]);
  RecordContext context("");

  try {
    if ((data[0] & WINDOW_BIT) != 0) {
      // The window's ends among the wavelengths of the comparison file, when it reads.
      std::vector<double> wavelengths;
      try {
        for (const ComparisonRecord& r : read_comparison_file(context, names[COMPARISON])) wavelengths.push_back(r.wavelength);
      } catch (const CommandError&) {
      }
      if (const auto window = window_of(data[1], data[2], wavelengths)) {
        options.window = figure::Range{window->low, window->high};
      }
    }
    check_figure(plot::read_figure_data(context, options).data, options);
  } catch (const CommandError& e) {
    check_one_printable_line(e.what(), "an input error is one printable line");
  }
  for (std::size_t i = 0; i < INPUT_FILES; ++i) {
    const std::optional<std::string> now = folder.read(names[i]);
    if (i < files.size()) {
      check(now == std::optional<std::string>(files[i]), "reading changes no file", names[i]);
    } else {
      check(!now.has_value(), "reading creates no missing file", names[i]);
    }
  }
}

}  // namespace kest::fuzz

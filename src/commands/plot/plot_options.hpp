#pragma once
// The command line of main10-plot.
#include <optional>
#include "errors/command_error.hpp"
#include <string>
#include <vector>

#include "run_files/fixed_files.hpp"
#include "outputs/figure/figure_data.hpp"
#include "outputs/figure/picture_format.hpp"

namespace kest::plot {

enum class FluxScale { observed, model_flux };

// The picture's name in the run folder unless --output names another.
inline constexpr const char* default_picture = "figure.png";

struct PlotOptions {
  bool help = false;
  std::string output = default_picture;  // in the run folder
  figure::PictureFormat format = figure::PictureFormat::png;
  std::optional<figure::Range> window;  // wavelengths W1 < W2, both drawn
  FluxScale scale = FluxScale::observed;
  figure::PictureSize size{1200, 800};
  std::optional<std::string> title;  // drawn as given in place of the title read from the files
  // Draw results that main10's last run did not write, or that inputs changed since, with a
  // warning instead of refusing.
  bool force = false;
};

// Picture sizes accepted, in pixels per side: below the smallest the labels no longer fit; the
// largest keeps a png's image in memory under 64 MB (4000 x 4000 pixels of 4 bytes).
inline constexpr int smallest_side = 200;
inline constexpr int largest_side = 4000;

// Parses the arguments after the program name. Throws CommandError naming the argument and the
// problem for an unknown option, a missing or malformed value, or an output name without the
// extension of a picture format.
PlotOptions parse_plot_options(const std::vector<std::string>& arguments);

// The text of --help.
std::string plot_usage();

}  // namespace kest::plot

#pragma once
// The command line of main10-plot.
#include <optional>
#include <string>
#include <vector>

#include "run_files/fixed_files.hpp"
#include "outputs/figure/figure_data.hpp"
#include "outputs/figure/picture_format.hpp"

namespace kest::plot {

enum class FluxScale { OBSERVED, MODEL };

struct PlotOptions {
  bool help = false;
  std::string output = KEST_FOLDER "figure.png";  // in the run folder
  figure::PictureFormat format = figure::PictureFormat::PNG;
  std::optional<figure::Range> window;  // wavelengths W1 < W2, both drawn
  FluxScale scale = FluxScale::OBSERVED;
  figure::PictureSize size{1200, 800};
};

// Picture sizes accepted, in pixels per side: below the smallest the labels no longer fit; the
// largest keeps a PNG's image in memory under 64 MB (4000 x 4000 pixels of 4 bytes).
inline constexpr int SMALLEST_SIDE = 200;
inline constexpr int LARGEST_SIDE = 4000;

// Parses the arguments after the program name. Throws InputError naming the argument and the
// problem for an unknown option, a missing or malformed value, or an output name without the
// extension of a picture format.
PlotOptions parse_plot_options(const std::vector<std::string>& arguments);

// The text of --help.
std::string plot_usage();

}  // namespace kest::plot

#include "commands/plot/plot_command.hpp"

#include "record_io/printable_text.hpp"

#include <exception>
#include <iostream>

#include "commands/plot/figure_assembly.hpp"
#include "commands/plot/picture_file.hpp"
#include "commands/plot/plot_options.hpp"
#include "commands/plot/run_inputs.hpp"
#include "run_files/fixed_files.hpp"
#include "inputs/result_files/input_error.hpp"
#include "inputs/result_files/result_files.hpp"
#include "outputs/figure/draw_figure.hpp"

namespace kest::plot {

namespace {

constexpr const char* PROGRAM = "main10-plot";
constexpr int BAD_INPUT_STATUS = 2;
constexpr int WORK_FAILURE_STATUS = 1;

void draw(const PlotOptions& options) {
  const figure::FigureData data = read_figure_data(options);

  PictureFile picture(options.output, figure::extension_of(options.format));
  if (!figure::draw_figure(data, picture.temporary_name(), options.format, options.size)) {
    throw WorkFailure(options.output + ": the picture cannot be written");
  }
  picture.commit();
  std::cerr << PROGRAM << ": wrote " << PRINTABLE_LINE(options.output) << " (" << data.wavelength.size()
            << (data.wavelength.size() == 1 ? " sample)\n" : " samples)\n");
}

}  // namespace

figure::FigureData read_figure_data(const PlotOptions& options) {
  PlotSources sources;
  sources.comparison_name =
      options.scale == FluxScale::OBSERVED ? OBSERVED_SCALE_RESULT.name : MODEL_SCALE_RESULT.name;
  sources.comparison = read_comparison_file(sources.comparison_name);
  sources.continuum_name = CONTINUUM_RESULT.name;
  sources.continuum = read_continuum_file(sources.continuum_name);
  const PlotInputs inputs = read_plot_inputs();
  return assemble_figure(sources, inputs, options.scale, options.window);
}

int run_plot_command(const std::vector<std::string>& arguments) {
  try {
    const PlotOptions options = parse_plot_options(arguments);
    if (options.help) {
      std::cout << plot_usage();
      return 0;
    }
    draw(options);
    return 0;
  } catch (const InputError& e) {
    std::cerr << PROGRAM << ": " << PRINTABLE_LINE(e.what()) << '\n';
    return BAD_INPUT_STATUS;
  } catch (const std::exception& e) {
    std::cerr << PROGRAM << ": " << PRINTABLE_LINE(e.what()) << '\n';
    return WORK_FAILURE_STATUS;
  }
}

}  // namespace kest::plot

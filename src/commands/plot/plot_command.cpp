#include "commands/plot/plot_command.hpp"

#include <filesystem>
#include <iostream>

#include "commands/command_main.hpp"
#include "commands/plot/figure_assembly.hpp"
#include "commands/plot/plot_inputs.hpp"
#include "errors/command_error.hpp"
#include "files/pending_file.hpp"
#include "inputs/result_files/result_file_reader.hpp"
#include "outputs/figure/draw_figure.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::plot {

namespace {

constexpr const char* program = "main10-plot";

}  // namespace

figure::FigureData read_figure_data(RecordContext& context, const PlotOptions& options) {
  PlotSources sources;
  const FixedFile comparison = options.scale == FluxScale::observed ? observed_scale_result : model_scale_result;
  sources.comparison_name = context.path_of(comparison.name);
  sources.comparison = read_comparison_file(context, comparison.name);
  sources.continuum_name = context.path_of(continuum_result.name);
  sources.continuum = read_continuum_file(context, continuum_result.name);
  const PlotInputs inputs = read_plot_inputs(context);
  return assemble_figure(sources, inputs, options.scale, options.window);
}

std::size_t draw_plot(RecordContext& context, const PlotOptions& options) {
  const figure::FigureData data = read_figure_data(context, options);
  const std::string output = options.output == default_picture ? context.path_of(default_picture) : options.output;
  const std::filesystem::path folder = std::filesystem::path(output).parent_path();
  std::error_code error;
  if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
    throw input_error("--output '" + output + "': the folder " + folder.string() + " does not exist");
  }
  PendingFile picture(output, figure::extension_of(options.format), "the picture");
  if (!figure::draw_figure(data, picture.temporary_name(), options.format, options.size)) {
    throw work_failure(output + ": the picture cannot be written");
  }
  picture.commit();
  return data.wavelength.size();
}

int run_plot_command(const std::vector<std::string>& arguments) {
  return run_command(program, [&] {
    const PlotOptions options = parse_plot_options(arguments);
    if (options.help) {
      std::cout << plot_usage();
      return exit_success;
    }
    RecordContext context(kest_folder);
    const std::size_t samples = draw_plot(context, options);
    say(program, "wrote " + options.output + " (" + std::to_string(samples) + (samples == 1 ? " sample)" : " samples)"));
    return exit_success;
  });
}

}  // namespace kest::plot

/*
 * Runs main10-plot: parses the options, reads the run's result files and inputs, assembles the
 * figure and writes it. read_figure_data checks the last run before reading and whether the
 * results are current after, gathering those warnings before the figure's own. draw_plot draws
 * into a temporary name and commits only after the drawing succeeds. The command then prints the
 * warnings, the model checks and the count of samples drawn.
 */
#include "commands/plot/plot_command.hpp"

#include <filesystem>
#include <iostream>

#include "commands/command_main.hpp"
#include "commands/plot/model_checks.hpp"
#include "commands/plot/plot_inputs.hpp"
#include "commands/plot/run_state.hpp"
#include "errors/command_error.hpp"
#include "files/pending_file.hpp"
#include "inputs/result_files/result_file_reader.hpp"
#include "outputs/figure/draw_figure.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::plot {

namespace {

constexpr const char* program = "main10-plot";

// The name of the context's folder, for a title when the files give none.
std::string folder_name(const RecordContext& context) {
  std::error_code error;
  // weakly_canonical turns "." into a full path whose last part names the folder; on error, or at
  // a root with no name, "this folder" is used.
  const std::filesystem::path folder = std::filesystem::weakly_canonical(context.path_of("."), error);
  if (error || folder.filename().empty()) return "this folder";
  return folder.filename().string();
}

}  // namespace

AssembledFigure read_figure_data(RecordContext& context, const PlotOptions& options) {
  Warnings warnings;
  check_last_run(context, options.force, warnings);

  PlotSources sources;
  // The scale picks the comparison file; the continuum file is the same for both scales.
  const FixedFile comparison = options.scale == FluxScale::observed ? observed_scale_result : model_scale_result;
  sources.comparison_name = context.path_of(comparison.name);
  sources.comparison = read_comparison_file(context, comparison.name);
  sources.continuum_name = context.path_of(continuum_result.name);
  sources.continuum = read_continuum_file(context, continuum_result.name);
  const PlotInputs inputs = read_plot_inputs(context);
  // The results are checked against the inputs only after both have been read.
  check_results_current(context, inputs.disc_line_read, {sources.comparison_name, sources.continuum_name},
                        options.force, warnings);

  FigureRequest request;
  request.scale = options.scale;
  request.window = options.window;
  request.title = options.title;
  request.force = options.force;
  request.folder_name = folder_name(context);
  AssembledFigure figure = assemble_figure(sources, inputs, request);
  warnings.insert(warnings.end(), figure.warnings.begin(), figure.warnings.end());
  // Warnings from the run's state come first, then the figure's own.
  figure.warnings = warnings;
  return figure;
}

PlotOutcome draw_plot(RecordContext& context, const PlotOptions& options) {
  AssembledFigure figure = read_figure_data(context, options);
  // Only the default picture name is placed in the run folder; any other --output is used as
  // given.
  const std::string output = options.output == default_picture ? context.path_of(default_picture) : options.output;
  const std::filesystem::path folder = std::filesystem::path(output).parent_path();
  std::error_code error;
  // An empty parent means the current folder, which is not checked.
  if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
    throw input_error("--output '" + output + "': the folder " + folder.string() + " does not exist");
  }
  PendingFile picture(output, figure::extension_of(options.format), "the picture");
  // The throw comes before the commit, so the target name is not replaced by a failed drawing.
  if (!figure::draw_figure(figure.data, picture.temporary_name(), options.format, options.size)) {
    throw work_failure(output + ": the picture cannot be written");
  }
  picture.commit();
  return {figure.data.wavelength.size(), std::move(figure.warnings)};
}

int run_plot_command(const std::vector<std::string>& arguments) {
  return run_command(program, [&] {
    const PlotOptions options = parse_plot_options(arguments);
    if (options.help) {
      // --help prints the usage and ends before any run folder is opened.
      std::cout << plot_usage();
      return exit_success;
    }
    RecordContext context(kest_folder);
    const PlotOutcome outcome = draw_plot(context, options);
    for (const std::string& warning : outcome.warnings) say(program, warning);
    // The model checks run after the picture is written and only add warnings.
    for (const std::string& warning : model_check_lines(context)) say(program, warning);
    const std::size_t samples = outcome.samples;
    // The message names --output as given, with "sample" or "samples" by the count.
    say(program, "wrote " + options.output + " (" + std::to_string(samples) + (samples == 1 ? " sample)" : " samples)"));
    return exit_success;
  });
}

}  // namespace kest::plot

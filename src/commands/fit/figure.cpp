/*
 * Draws the fitted model's figure. The fitted fsm and main10's input files are copied into the
 * fit-figure folder, main10 runs there, and then the plot is drawn from that folder.
 */
#include "commands/fit/figure.hpp"

#include <filesystem>
#include <vector>

#include "commands/fit/logged_main10.hpp"
#include "commands/plot/plot_command.hpp"
#include "errors/command_error.hpp"
#include "files/pending_file.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::fit {

void draw_fit_figure(const RecordContext& run_folder, const std::string& fitted_fsm) {
  const std::string folder = run_folder.path_of(figure_folder) + "/";
  std::error_code error;
  // An existing folder is reused; only a real error stops the figure.
  std::filesystem::create_directory(folder, error);
  if (error) throw work_failure(folder + ": cannot make the folder: " + error.message());

  std::vector<FileBytes> files;
  for (const FixedFile input : {voigt_limits_file, observed_scale_file, spectrum_file, disc_line_file}) {
    const std::string source = run_folder.path_of(input.name);
    // The disc line file is optional and is skipped when absent. The other three must be readable,
    // and a failed read becomes a work failure.
    if (input.name == disc_line_file.name && !std::filesystem::exists(source)) continue;
    try {
      files.push_back({folder + input.name, read_whole_file(source)});
    } catch (const CommandError& e) {
      throw work_failure(e.what());
    }
  }
  files.push_back({folder + component_file.name, fitted_fsm});
  write_files(files);

  run_logged_main10(folder);
  RecordContext drawing(folder);
  plot::draw_plot(drawing, plot::PlotOptions{});
}

}  // namespace kest::fit

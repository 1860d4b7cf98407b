/*
 * Runs a fit in the current run folder. It reads the inputs and fsm.txt, runs run_fit with
 * progress callbacks, writes the fitted fsm and the text and JSON reports, and reports on standard
 * error. Then, on request, it updates fsm.txt and reruns main10, and it draws the figure, in that
 * order.
 */
#include "commands/fit/fit_command.hpp"

#include <cstdio>
#include <iostream>

#include "commands/command_main.hpp"
#include "commands/fit/figure.hpp"
#include "commands/fit/logged_main10.hpp"
#include "commands/fit/fit_options.hpp"
#include "errors/command_error.hpp"
#include "files/pending_file.hpp"
#include "fit/fit_files.hpp"
#include "fit/run_fit.hpp"
#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::fit {

namespace {

constexpr const char* program = "main10-fit";

// Iteration 0 is the starting point, so it is labelled start rather than accepted or rejected.
void show_progress(const IterationProgress& p) {
  std::fprintf(stderr, "main10-fit: iteration %3d  chi^2 %-16.9g step %-12.3g %s\n", static_cast<int>(p.iteration),
               p.chi2, p.step_norm, p.iteration == 0 ? "start" : (p.step_accepted ? "accepted" : "rejected"));
}

RunInputs read_inputs(RecordContext& context) {
  SpectrumReading reading;
  reading.uncertainties = true;
  try {
    return read_run_inputs(context, reading);
  } catch (const RunFailure& failure) {
    // Record-layer failures while reading the inputs become input errors.
    throw input_error(failure_line(failure));
  }
}

// One line per start of a fit with restarts, as it ends.
StartSink start_progress(std::int32_t restarts) {
  // There are restarts + 1 starts, numbered from 1, and start 1 is the fit from fsm.txt:
  // --restarts 4 gives start 1 of 5 (fsm.txt) through start 5 of 5.
  return [restarts](const StartResult& s) {
    char line[160];
    const int starts = static_cast<int>(restarts) + 1;
    if (s.failed) {
      std::snprintf(line, sizeof line, "start %d of %d: ", static_cast<int>(s.start), starts);
      say(program, line + s.failure);
      return;
    }
    std::snprintf(line, sizeof line, "start %d of %d%s: %s after %d iterations, chi^2 %.9g", static_cast<int>(s.start),
                  starts, s.start == 1 ? " (fsm.txt)" : "", s.converged ? "converged" : "stopped without converging",
                  static_cast<int>(s.iterations), s.chi2);
    say(program, line);
  };
}

// --update: the fitted values into fsm.txt, the old file kept beside it, and main10 run there.
void update_run(RecordContext& context, const std::string& fsm, const std::string& fitted, const FitReport& r) {
  // Refused as an input error, but only after fit has already written fsm-fit.txt, so the fitted
  // values stay available.
  if (!r.converged) {
    throw input_error(std::string("--update refused: the fit did not converge (") + r.stop_reason + "); " +
                      component_file.name + " is left as it was, the fitted values are in " + fitted_fsm_file);
  }
  // Writes the old fsm.txt under its backup name and the fitted text as fsm.txt, then runs main10
  // in the run folder itself, path_of of an empty name.
  write_files({{context.path_of(fsm_before_fit_file), fsm}, {context.path_of(component_file.name), fitted}});
  run_logged_main10(context.path_of(""));
  say(program, std::string("updated ") + component_file.name + " with the fitted values (as it was before: " +
                   fsm_before_fit_file + ") and ran main10: its result files show the fitted model (its console in " +
                   main10_console_file + ")");
}

int fit(const FitOptions& options) {
  RecordContext context(kest_folder);
  const RunInputs inputs = read_inputs(context);
  const std::string fsm = read_whole_file(context.path_of(component_file.name));
  const FitResults results =
      run_fit(inputs, fsm, options.request, show_progress, start_progress(options.request.restarts));
  // The three result files are written before any summary, update or figure, so they exist even
  // when --update is refused or the figure fails.
  write_files({{context.path_of(fitted_fsm_file), results.fitted_fsm},
               {context.path_of(report_text_file), report_text(results.report)},
               {context.path_of(report_json_file), report_json(results.report)}});
  const FitReport& r = results.report;
  char summary[200];
  // Printed only with restarts: 5 starts that met 2 minima print 5 starts met 2 distinct minima;
  // kept the lowest, from start 3, and a single minimum prints minimum.
  if (r.restarts.restarts > 0) {
    const std::size_t minima = r.restarts.minima.size();
    std::snprintf(summary, sizeof summary, "%d starts met %zu distinct minim%s; kept the lowest, from start %d",
                  static_cast<int>(r.restarts.restarts) + 1, minima, minima == 1 ? "um" : "a",
                  static_cast<int>(r.restarts.kept));
    say(program, summary);
  }
  std::snprintf(summary, sizeof summary, "%s after %d iterations, chi^2 %.9g; wrote %s, %s and %s",
                r.converged ? "converged" : "stopped without converging", static_cast<int>(r.iterations), r.chi2,
                fitted_fsm_file, report_text_file, report_json_file);
  say(program, summary);
  if (!r.converged) say(program, "the solver stopped: " + r.stop_reason);
  for (const Warning& w : r.warnings) say(program, "warning: " + w.message);
  // The update comes before the figure, so a figure failure does not undo an update that was
  // already made.
  if (options.update) update_run(context, fsm, results.fitted_fsm, r);
  if (!options.figure) return exit_success;
  draw_fit_figure(context, results.fitted_fsm);
  say(program, std::string("drew the figure of the fitted model in ") + figure_folder);
  return exit_success;
}

}  // namespace

int run_fit_command(const std::vector<std::string>& arguments) {
  return run_command(program, [&] {
    const FitOptions options = parse_fit_options(arguments);
    if (options.help) {
      std::cout << fit_usage();
      return exit_success;
    }
    return fit(options);
  });
}

}  // namespace kest::fit

#include "commands/fit/fit_command.hpp"

#include "record_io/printable_text.hpp"

#include <cstdio>
#include <exception>
#include <new>

#include "commands/fit/figure.hpp"
#include "commands/fit/fit_options.hpp"
#include "fit/fit_errors.hpp"
#include "fit/fit_files.hpp"
#include "fit/run_fit.hpp"
#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::fit {

std::string FIT_MESSAGE_LINE(std::string_view message) {
  return std::string("main10-fit: ").append(PRINTABLE_LINE(message));
}

namespace {

constexpr int EXIT_FITTED = 0;
constexpr int EXIT_FAILURE_WHILE_WORKING = 1;
constexpr int EXIT_BAD_INPUT = 2;

void say(const std::string& line) { std::fprintf(stderr, "%s\n", FIT_MESSAGE_LINE(line).c_str()); }

void show_progress(const IterationProgress& p) {
  std::fprintf(stderr, "main10-fit: iteration %3d  chi^2 %-16.9g step %-12.3g %s\n", static_cast<int>(p.iteration),
               p.chi2, p.step_norm, p.iteration == 0 ? "start" : (p.step_accepted ? "accepted" : "rejected"));
}

RunInputs read_inputs() {
  START_RECORD_LAYER();
  SpectrumReading reading;
  reading.uncertainties = true;
  try {
    return READ_RUN_INPUTS(reading);
  } catch (const RunFailure& failure) {
    throw FitInputError(FAILURE_LINE(failure));
  }
}

int fit(const FitOptions& options) {
  const RunInputs inputs = read_inputs();
  const std::string fsm = READ_WHOLE_FILE(COMPONENT_FILE.name);
  const FitResults results = RUN_FIT(inputs, fsm, options.request, show_progress);
  WRITE_FILES({{FITTED_FSM_FILE, results.fitted_fsm},
               {REPORT_TEXT_FILE, REPORT_TEXT(results.report)},
               {REPORT_JSON_FILE, REPORT_JSON(results.report)}});
  const FitReport& r = results.report;
  char summary[200];
  std::snprintf(summary, sizeof summary, "%s after %d iterations, chi^2 %.9g; wrote %s, %s and %s",
                r.converged ? "converged" : "stopped without converging", static_cast<int>(r.iterations), r.chi2,
                FITTED_FSM_FILE, REPORT_TEXT_FILE, REPORT_JSON_FILE);
  say(summary);
  if (!r.converged) say("the solver stopped: " + r.stop_reason);
  if (!options.figure) return EXIT_FITTED;
  std::string why_not;
  const std::optional<FigureTools> tools = FIGURE_TOOLS(why_not);
  if (!tools) {
    say("no figure drawn: " + why_not);
    return EXIT_FITTED;
  }
  DRAW_FIGURE(*tools, results.fitted_fsm);
  say(std::string("drew the figure of the fitted model in ") + FIGURE_FOLDER);
  return EXIT_FITTED;
}

}  // namespace

int RUN_FIT_COMMAND(const std::vector<std::string>& arguments) {
  try {
    const FitOptions options = PARSE_FIT_OPTIONS(arguments);
    if (options.help) {
      std::fputs(FIT_USAGE().c_str(), stdout);
      return EXIT_FITTED;
    }
    return fit(options);
  } catch (const FitInputError& e) {
    say(e.what());
    return EXIT_BAD_INPUT;
  } catch (const FitFailure& e) {
    say(e.what());
    return EXIT_FAILURE_WHILE_WORKING;
  } catch (const std::bad_alloc&) {
    say("out of memory");
    return EXIT_FAILURE_WHILE_WORKING;
  } catch (const std::exception& e) {
    say(e.what());
    return EXIT_FAILURE_WHILE_WORKING;
  }
}

}  // namespace kest::fit

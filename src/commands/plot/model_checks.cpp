/*
 * Turns the fit's model warnings on the run folder's inputs, read with uncertainties, into warning
 * lines.
 */
#include "commands/plot/model_checks.hpp"

#include "errors/command_error.hpp"
#include "fit/model_warnings.hpp"
#include "inputs/run_inputs.hpp"

namespace kest::plot {

std::vector<std::string> model_check_lines(RecordContext& context) {
  SpectrumReading reading;
  reading.uncertainties = true;
  std::vector<std::string> lines;
  try {
    for (const fit::Warning& w : fit::model_warnings(read_run_inputs(context, reading))) {
      lines.push_back("warning: " + w.message);
    }
  } catch (const CommandError&) {
    // A CommandError from reading or from the checks gives no lines at all, not a partial list.
    return {};
  }
  return lines;
}

}  // namespace kest::plot

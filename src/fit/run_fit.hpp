#pragma once
// A whole fit in process: the request checked against the run's inputs, the starting model
// checked as main10 would run it, the least-squares solution, the uncertainties, the report and
// the bytes of fsm-fit.txt. Reads and writes no file.
#include <functional>
#include <string>
#include <string_view>

#include "errors/command_error.hpp"
#include "fit/fit_report.hpp"
#include "fit/fit_starts.hpp"
#include "fit/fit_request.hpp"
#include "fit/least_squares.hpp"
#include "inputs/run_inputs.hpp"

namespace kest::fit {

struct FitResults {
  FitReport report;
  std::string fitted_fsm;  // the bytes of fsm-fit.txt
};

// inputs: read with uncertainties (read_run_inputs with SpectrumReading::uncertainties);
// fsm: the bytes of fsm.txt they were read from. Throws CommandError for bad input (the
// request, the uncertainties, a starting model at which main10 would end its run) and
// CommandError when the solver fails.
//
// With request.restarts, the fit runs again from that many starts drawn from request.seed
// (restarts.hpp) and the report gives the fit of the lowest chi^2, the distinct minima met and
// every start's outcome; `progress` shows the iterations of the fit from fsm.txt only, `started`
// each start's outcome as it ends (the first included).
FitResults run_fit(const RunInputs& inputs, std::string_view fsm, const FitRequest& request,
                   const ProgressSink& progress = {}, const StartSink& started = {});

}  // namespace kest::fit

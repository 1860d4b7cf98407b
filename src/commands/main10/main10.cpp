// The driver: one run through the fixed phases. The engine computes; the driver reads the input
// files, shows the console records, writes the reports and result files, and ends the run.
#include "commands/main10/main10.hpp"

#include <cstdint>
#include <utility>

#include "commands/main10/component_loop.hpp"
#include "engine/synthesis.hpp"
#include "inputs/input_files.hpp"
#include "outputs/error_report.hpp"
#include "outputs/result_files.hpp"
#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

namespace {

void run_phases(RecordContext& context) {
  const std::int32_t deleted = DELETE_FILES(context, error_report_file.name);
  WRITE_LIST(context, console_unit, {deleted});

  const VoigtLimits limits = read_voigt_limits(context, FileAccess::main10);
  const FsmHeader header = read_fsm_header(context, FileAccess::main10);
  const FluxScales scales = flux_scales(header.flux, read_observed_scale(context, FileAccess::main10));
  // The flux calibration is checked once on the continuum's constant term; only its error
  // stop can have an effect.
  (void)pixel_or_stop(context, FLUX_TO_PIXEL(header.flux, header.continuum.C0), flux_calibration_error);

  // The continuum of each sample starts the model as soon as the sample is read.
  Synthesis synthesis(header.continuum, header.disc);
  SpectrumReading reading;
  reading.after_sample = [&](REAL x) { synthesis.add_sample(x); };
  const Spectrum spectrum = read_spectrum(context, FileAccess::main10, reading);
  if (spectrum.too_long()) {
    WRITE_LIST(context, console_unit, {"ERROR REPORT"});
    WRITE_LIST(context, console_unit, {"TOO LONG DATA FILE N_sat=", spectrum.N_sat});
    WRITE_LIST(context, console_unit, {"Press Enter to continue"});
    error_stop(context);
  }

  // Under the run's traps a fault of the disc line has already ended the run.
  if (const FpFault fault = synthesis.start_components(); fault != FpFault::none) math_failure(fault);
  run_component_loop(context, limits, synthesis);
  CLOSE_UNIT(context, component_file.unit);
  if (const FpFault fault = synthesis.finish_components(); fault != FpFault::none) math_failure(fault);

  RunResults results;
  results.N_sat = spectrum.N_sat;
  results.X = synthesis.X();
  results.Y = spectrum.Y;
  results.CONT = synthesis.CONT();
  results.MODEL = synthesis.MODEL();
  results.wavelength = header.wavelength;
  results.flux = header.flux;
  results.scales = scales;
  write_result_files(context, results);
  STOP_RUN(context);
}

}  // namespace

int run_main10(RecordContext& context, FpTrapScope::AfterReport after_report) {
  const FpTrapScope traps(context, after_report);
  try {
    run_phases(context);
  } catch (const RunEnded& end) {
    return end.exit_status;
  } catch (const RunFailure& failure) {
    return end_run_with_failure(context, failure);
  }
  return 0;
}

}  // namespace kest

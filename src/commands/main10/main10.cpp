// The driver: one run through the fixed phases. The engine computes; the driver reads the input
// files, shows the console records, writes the reports and result files, and ends the run.
#include "commands/main10/main10.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "commands/main10/component_loop.hpp"
#include "engine/continuum.hpp"
#include "engine/synthesis.hpp"
#include "inputs/input_files.hpp"
#include "outputs/error_report.hpp"
#include "outputs/result_files.hpp"
#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

namespace {

void run_phases() {
  const std::int32_t deleted = DELETE_FILES(ERROR_REPORT_FILE.name);
  WRITE_LIST(CONSOLE, {deleted});

  const VoigtLimits limits = READ_VOIGT_LIMITS(FileAccess::MAIN10);
  const FsmHeader header = READ_FSM_HEADER(FileAccess::MAIN10);
  const FluxScales scales = FLUX_SCALES(header.flux, READ_OBSERVED_SCALE(FileAccess::MAIN10));
  // The flux calibration is checked once on the continuum's constant term; only its error
  // stop can have an effect.
  (void)PIXEL_OR_STOP(FLUX_TO_PIXEL(header.flux, header.continuum.C0), FLUX_CALIBRATION_ERROR);

  // The continuum of each sample is evaluated as soon as the sample is read.
  std::vector<REAL> CONT;
  SpectrumReading reading;
  reading.after_sample = [&](REAL x) { CONT.push_back(CONTINUUM(header.continuum, x)); };
  Spectrum spectrum = READ_SPECTRUM(FileAccess::MAIN10, reading);
  if (spectrum.too_long()) {
    WRITE_LIST(CONSOLE, {"ERROR REPORT"});
    WRITE_LIST(CONSOLE, {"TOO LONG DATA FILE N_sat=", spectrum.N_sat});
    WRITE_LIST(CONSOLE, {"Press Enter to continue"});
    ERROR_STOP();
  }

  Synthesis synthesis(std::move(spectrum.X), std::move(CONT), limits);
  if (header.disc.BEFORE_COMPONENTS()) synthesis.ADD_DISC_LINE(header.disc);
  RUN_COMPONENT_LOOP(synthesis);
  CLOSE_UNIT(COMPONENT_FILE.unit);
  if (header.disc.AFTER_COMPONENTS()) synthesis.ADD_DISC_LINE(header.disc);

  RunResults results;
  results.N_sat = spectrum.N_sat;
  results.X = synthesis.X();
  results.Y = spectrum.Y;
  results.CONT = synthesis.CONT();
  results.MODEL = synthesis.MODEL();
  results.wavelength = header.wavelength;
  results.flux = header.flux;
  results.scales = scales;
  WRITE_RESULT_FILES(results);
  STOP_RUN();
}

// Traps on while the run goes on; the environment of before is restored when it ends.
struct TrapsDuringRun {
  TrapsDuringRun() { ENABLE_FP_TRAPS(); }
  ~TrapsDuringRun() { DISABLE_FP_TRAPS(); }
};

}  // namespace

int RUN_MAIN10() {
  START_RECORD_LAYER();
  TrapsDuringRun traps;
  try {
    run_phases();
  } catch (const RunEnded& end) {
    return end.exit_status;
  } catch (const RunFailure& failure) {
    return END_RUN_WITH_FAILURE(failure);
  }
  return 0;
}

}  // namespace kest

// The driver: one run through the fixed phases over the program-wide state.
#include "main10.hpp"

#include <memory>

#include "components/component_loop.hpp"
#include "fixed_files.hpp"
#include "inputs/disc_line.hpp"
#include "inputs/input_readers.hpp"
#include "inputs/scales.hpp"
#include "outputs/result_files.hpp"
#include "program_state.hpp"
#include "record_io/record_io.hpp"

namespace kest {

namespace {

void run_phases(ProgramState& s) {
  s.PI = 3.1415927f;
  const std::int32_t deleted = DELETE_FILES(ERROR_REPORT_FILE.name);
  WRITE_LIST(CONSOLE, {deleted});

  READ_VOIGT_LIMITS(s);
  READ_FSM_HEADER(s);
  READ_OBSERVED_SCALE(s);
  // The flux calibration is checked once on the continuum's constant term; only its error
  // stop can have an effect.
  (void)FLUX_TO_PIXEL(s, s.C0);
  READ_SPECTRUM(s);

  if (s.DISC_MODE == "1") ADD_DISC_LINE(s);
  RUN_COMPONENT_LOOP(s);
  CLOSE_UNIT(COMPONENT_FILE.unit);
  if (s.DISC_MODE == "2") ADD_DISC_LINE(s);

  WRITE_RESULT_FILES(s);
  STOP_RUN();
}

// Traps on while the run goes on; the environment of before is restored when it ends.
struct TrapsDuringRun {
  TrapsDuringRun() { ENABLE_FP_TRAPS(); }
  ~TrapsDuringRun() { DISABLE_FP_TRAPS(); }
};

}  // namespace

int RUN_MAIN10() {
  // The state is large (fixed arrays): it lives in static storage, made anew for every run.
  static ProgramState state;
  std::destroy_at(&state);
  std::construct_at(&state);

  START_RECORD_LAYER();
  TrapsDuringRun traps;
  try {
    run_phases(state);
  } catch (const RunEnded& end) {
    return end.exit_status;
  }
  return 0;
}

}  // namespace kest

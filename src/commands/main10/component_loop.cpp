#include "commands/main10/component_loop.hpp"

#include <cstdint>

#include "inputs/component_records.hpp"
#include "outputs/error_report.hpp"
#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

namespace {

// What the run shows while a component is applied: each step of the Voigt half-width solver on
// the console (the half width, two blanks, the change), and a solver's report when it gives up.
class ShownEvents final : public HalfWidthEvents {
 public:
  void step(REAL HW, REAL change) override { WRITE_LIST(CONSOLE, {HW, "  ", change}); }
  void not_converged(const Code& SHAPE, std::int32_t steps) override {
    REPORT_NO_CONVERGENCE(SHAPE, steps);
  }
};

void report_stop(const ComponentOutcome& outcome, const ComponentRecord& record, std::int32_t NLINE) {
  switch (outcome.status) {
    case ComponentOutcome::Status::APPLIED: return;
    case ComponentOutcome::Status::UNKNOWN_SHAPE:
      REPORT_UNKNOWN_SHAPE(record.SHAPE, NLINE);
      ERROR_STOP();
    case ComponentOutcome::Status::NEGATIVE_ROTGAUSS_INTEGRAND:
      REPORT_ERROR(NEGATIVE_ROTGAUSS_ERROR);
      ERROR_STOP();
    case ComponentOutcome::Status::FP_FAULT:
      // Under the run's traps a fault has already ended the run; without them, its report.
      MATH_FAILURE(MATH_FAULT_OF(outcome.fault));
  }
}

}  // namespace

void RUN_COMPONENT_LOOP(Synthesis& synthesis) {
  const int unit = COMPONENT_FILE.unit;
  ComponentRecord record;
  ShownEvents events;
  std::int32_t NLINE = 0;
  while (!AT_END(unit)) {
    READ_COMPONENT_RECORD(unit, record);
    PREPARE_COMPONENT(record);
    NLINE = NEXT_RECORD_COUNT(NLINE);
    if (record.KIND == "I") continue;
    if (record.KIND == "W") break;
    WRITE_LIST(CONSOLE, {"LINE ", NLINE});
    report_stop(synthesis.APPLY_COMPONENT(record, events), record, NLINE);
  }
}

}  // namespace kest

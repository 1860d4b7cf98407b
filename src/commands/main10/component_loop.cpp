#include "commands/main10/component_loop.hpp"

#include <cstdint>

#include "inputs/component_records.hpp"
#include "outputs/error_report.hpp"
#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

namespace {

// What the run shows while a component is applied: each step of the Voigt half-width solver on
// the console (the half width, two blanks, the change), a solver's report when it gives up, and
// the half width of the shapes F and D in one record (the half width, two blanks, the width of
// the solver's final bracket).
class ShownEvents final : public HalfWidthEvents {
 public:
  explicit ShownEvents(RecordContext& context) : context_(context) {}
  void step(REAL HW, REAL change) override { WRITE_LIST(context_, console_unit, {HW, "  ", change}); }
  void not_converged(Shape shape, std::int32_t steps) override { report_no_convergence(context_, shape, steps); }
  void bracketed(REAL HW, REAL bracket_width) override {
    WRITE_LIST(context_, console_unit, {HW, "  ", bracket_width});
  }

 private:
  RecordContext& context_;
};

void report_stop(RecordContext& context, const ComponentOutcome& outcome, const Component& c) {
  switch (outcome.stop) {
    case ComponentOutcome::Stop::none: return;
    case ComponentOutcome::Stop::refused:
      switch (c.refusal) {
        case Refusal::unknown_shape: report_unknown_shape(context, c.settled.SHAPE, c.NLINE); break;
        case Refusal::epsilon_outside: report_epsilon_outside(context, c.settled.EXTRA1, c.NLINE); break;
        case Refusal::none: return;
      }
      error_stop(context);
    case ComponentOutcome::Stop::negative_rotgauss_integrand:
      report_error(context, negative_rotgauss_error);
      error_stop(context);
    case ComponentOutcome::Stop::fp_fault:
      // Under the run's traps a fault has already ended the run; without them, its report.
      math_failure(outcome.fault);
  }
}

}  // namespace

void run_component_loop(RecordContext& context, const VoigtLimits& limits, Synthesis& synthesis) {
  const int unit = component_file.unit;
  ComponentSequence sequence(limits);
  ShownEvents events(context);
  while (!AT_END(context, unit)) {
    read_component_record(context, unit, sequence.record());
    const ComponentSequence::Step step = sequence.next();
    // Under the run's traps a fault of the preparation has already ended the run.
    if (step.fault != FpFault::none) math_failure(step.fault);
    if (step.action == ComponentSequence::Action::skip) continue;
    if (step.action == ComponentSequence::Action::end) break;
    WRITE_LIST(context, console_unit, {"LINE ", step.component.NLINE});
    report_stop(context, synthesis.apply(step.component, events), step.component);
  }
}

}  // namespace kest

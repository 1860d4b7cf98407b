// Floating-point traps: invalid operation, division by zero and overflow end the run with a
// report on standard error and exit status 1.
#include "record_io/fp_traps.hpp"

#include <unistd.h>

#include <atomic>

#include "record_io/raw_output.hpp"
#include "record_io/run_failure.hpp"
#include "record_io/unit_state.hpp"

namespace kest {

namespace {

// The scope whose run has the traps on; read by the handler only.
std::atomic<FpTrapScope*> trapping_scope{nullptr};

// Only system calls from here on: the fault may have struck anywhere.
void report_math_fault(FpFault fault, RecordContext& context) {
  write_all(STDERR_FILENO, "\r\nrun-time error ");
  write_all(STDERR_FILENO, math_fault_code(fault));
  write_all(STDERR_FILENO, ": MATH\r\n- ");
  write_all(STDERR_FILENO, math_fault_message_start);
  write_all(STDERR_FILENO, math_fault_name(fault));
  write_all(STDERR_FILENO, "\r\n");
  close_units_quietly(context);
  end_console_line_quietly(context);
}

// A float or integer division reports divide by zero and a float overflow reports overflow; every
// other code, or missing info, reports invalid.
void on_floating_point_fault(int, siginfo_t* info, void*) {
  FpFault fault = FpFault::invalid;
  if (info != nullptr) {
    if (info->si_code == FPE_FLTDIV || info->si_code == FPE_INTDIV) fault = FpFault::divide_by_zero;
    if (info->si_code == FPE_FLTOVF) fault = FpFault::overflow;
  }
  FpTrapScope* scope = trapping_scope.load();
  // A signal with no registered scope ends the process at once, with no report.
  if (scope == nullptr) _exit(1);
  report_math_fault(fault, scope->context());
  // The environment and the old handler are restored before after_report jumps away, so the run it
  // returns to starts without traps. _exit is reached only when there is no after_report or it
  // returns.
  if (const FpTrapScope::AfterReport after = scope->after_report(); after != nullptr) {
    scope->restore_before();
    after();
  }
  _exit(1);
}

struct MathFaultText {
  const char* code;
  const char* name;
};

MathFaultText text_of(FpFault fault) {
  switch (fault) {
    case FpFault::divide_by_zero: return {"M6103", "divide by zero"};
    case FpFault::overflow: return {"M6104", "overflow"};
    case FpFault::invalid:
    case FpFault::none: break;
  }
  // none gets invalid's text too.
  return {"M6101", "invalid"};
}

}  // namespace

const char* math_fault_code(FpFault fault) { return text_of(fault).code; }
const char* math_fault_name(FpFault fault) { return text_of(fault).name; }

void math_failure(FpFault fault) { throw math_failure_of(fault); }

FpTrapScope::FpTrapScope(RecordContext& context, AfterReport after_report)
    : context_(context), after_report_(after_report) {
  // The environment is saved before anything changes it, and the flags are cleared just before the
  // traps go on, so a flag raised before the scope is not taken as this run's fault.
  fegetenv(&environment_before_);
  trapping_scope.store(this);
  struct sigaction action = {};
  action.sa_sigaction = on_floating_point_fault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, &handler_before_);
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

FpTrapScope::~FpTrapScope() { restore_before(); }

void FpTrapScope::restore_before() const {
  // Clearing the pointer last leaves the handler a scope to report through until both are
  // restored.
  fesetenv(&environment_before_);
  sigaction(SIGFPE, &handler_before_, nullptr);
  trapping_scope.store(nullptr);
}

}  // namespace kest

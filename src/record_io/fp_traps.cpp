// Floating-point traps: invalid operation, division by zero and overflow end the run with a
// report on standard error and exit status 1.
#include "record_io/fp_traps.hpp"

#include <csignal>
#include <unistd.h>

#include "record_io/raw_output.hpp"
#include "record_io/record_layer_state.hpp"
#include "record_io/run_failure.hpp"

namespace kest {

#ifdef KEST_FP_TRAP_RESUMES
// Only the fuzz targets' own build of this file (fuzz/CMakeLists.txt) defines KEST_FP_TRAP_RESUMES:
// there the handler ends by jumping back into the fuzz target that started the run
// (fuzz/fp_trap_resume.cpp), which must survive the fault. main10 never does.
[[noreturn]] void RESUME_AFTER_FP_TRAP();
#endif

namespace {

fenv_t g_environment_before;
struct sigaction g_handler_before;

// Only system calls from here on: the fault may have struck anywhere.
void report_math_fault(MathFault fault) {
  write_all(STDERR_FILENO, "\r\nrun-time error ");
  write_all(STDERR_FILENO, MATH_FAULT_CODE(fault));
  write_all(STDERR_FILENO, ": MATH\r\n- ");
  write_all(STDERR_FILENO, MATH_FAULT_MESSAGE_START);
  write_all(STDERR_FILENO, MATH_FAULT_NAME(fault));
  write_all(STDERR_FILENO, "\r\n");
  close_units_quietly();
  end_console_line_quietly();
}

void on_floating_point_fault(int, siginfo_t* info, void*) {
  MathFault fault = MathFault::INVALID;
  if (info != nullptr) {
    if (info->si_code == FPE_FLTDIV || info->si_code == FPE_INTDIV) fault = MathFault::DIVIDE_BY_ZERO;
    if (info->si_code == FPE_FLTOVF) fault = MathFault::OVERFLOW;
  }
  report_math_fault(fault);
#ifdef KEST_FP_TRAP_RESUMES
  RESUME_AFTER_FP_TRAP();
#else
  _exit(1);
#endif
}

}  // namespace

namespace {

struct MathFaultText {
  const char* code;
  const char* name;
};

MathFaultText text_of(MathFault fault) {
  switch (fault) {
    case MathFault::DIVIDE_BY_ZERO: return {"M6103", "divide by zero"};
    case MathFault::OVERFLOW: return {"M6104", "overflow"};
    case MathFault::INVALID: break;
  }
  return {"M6101", "invalid"};
}

}  // namespace

const char* MATH_FAULT_CODE(MathFault fault) { return text_of(fault).code; }
const char* MATH_FAULT_NAME(MathFault fault) { return text_of(fault).name; }

void ENABLE_FP_TRAPS() {
  fegetenv(&g_environment_before);
  struct sigaction action = {};
  action.sa_sigaction = on_floating_point_fault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, &g_handler_before);
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

void DISABLE_FP_TRAPS() {
  fesetenv(&g_environment_before);
  sigaction(SIGFPE, &g_handler_before, nullptr);
}

void MATH_FAILURE(MathFault fault) { throw MATH_FAILURE_OF(fault); }

}  // namespace kest

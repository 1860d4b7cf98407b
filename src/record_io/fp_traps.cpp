// Floating-point traps: invalid operation, division by zero and overflow end the run with a
// report on standard error and exit status 1.
#include "record_io/fp_traps.hpp"

#include <csignal>
#include <unistd.h>

#include "record_io/raw_output.hpp"
#include "record_io/record_io.hpp"
#include "record_io/record_layer_state.hpp"

namespace kest {

namespace {

fenv_t g_environment_before;
struct sigaction g_handler_before;

const char* report_for(MathFault fault) {
  switch (fault) {
    case MathFault::DIVIDE_BY_ZERO:
      return "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n";
    case MathFault::OVERFLOW:
      return "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";
    case MathFault::INVALID:
    default:
      return "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n";
  }
}

// Only system calls from here on: the fault may have struck anywhere.
void report_math_fault(MathFault fault) {
  const char* report = report_for(fault);
  std::size_t length = 0;
  while (report[length] != '\0') ++length;
  write_all(STDERR_FILENO, report, length);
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
  _exit(1);
}

}  // namespace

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

void MATH_FAILURE(MathFault fault) {
  report_math_fault(fault);
  throw RunEnded{1};
}

}  // namespace kest

#pragma once
// The floating-point environment of a run: invalid operation, division by zero and overflow
// are faults that end the run with a report; underflow and inexact results pass silently.
#include <cfenv>
#include <limits>
#include <signal.h>

#include "engine/fp_faults.hpp"

namespace kest {

class RecordContext;

// A double too large for a REAL becomes an overflow fault when it is stored: IEEE conversion.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

// The report's code (M6101 invalid, M6103 divide by zero, M6104 overflow) and the fault's name
// (invalid, divide by zero, overflow); the message line is math_fault_message_start followed by
// the name. Never FpFault::none.
const char* math_fault_code(FpFault fault);
const char* math_fault_name(FpFault fault);
inline constexpr const char* math_fault_message_start = "floating-point error: ";

// Reports a fault found by a check of the run's own (outside the trap handler): throws its
// RunFailure.
[[noreturn]] void math_failure(FpFault fault);

// The traps of one run, from construction to destruction: the flags are cleared and the three
// traps enabled, with a handler that reports the fault on standard error, closes the context's
// units, ends its console line and then ends the process with exit status 1. A program that runs
// main10 in process and must survive a trap (the fuzz targets) gives after_report: the handler
// then restores the environment and handler of before the scope, as its destructor would, and
// calls after_report, which must not return (it jumps back to where the run started). The
// environment and handler of before are saved in the scope and restored when it ends. A signal
// handler finds nothing but process-wide state: the one trapping scope is known to it through a
// pointer that the scope sets and clears, the only state of the record layer outside a context.
// One scope at a time per process.
class FpTrapScope {
 public:
  using AfterReport = void (*)();
  explicit FpTrapScope(RecordContext& context, AfterReport after_report = nullptr);
  ~FpTrapScope();
  FpTrapScope(const FpTrapScope&) = delete;
  FpTrapScope& operator=(const FpTrapScope&) = delete;

  RecordContext& context() const { return context_; }
  AfterReport after_report() const { return after_report_; }
  // What the destructor does; for the handler, before it leaves the scope by a jump.
  void restore_before() const;

 private:
  RecordContext& context_;
  AfterReport after_report_;
  std::fenv_t environment_before_;
  struct sigaction handler_before_;
};

// Holds the traps for code that may legally raise a flag (number parsing, for instance) and
// checks its results itself. On leaving, the environment of before is restored and the flags
// raised in between are dropped.
class TrapsHeld {
 public:
  TrapsHeld() { feholdexcept(&saved_); }
  ~TrapsHeld() { fesetenv(&saved_); }
  TrapsHeld(const TrapsHeld&) = delete;
  TrapsHeld& operator=(const TrapsHeld&) = delete;

 private:
  fenv_t saved_;
};

}  // namespace kest

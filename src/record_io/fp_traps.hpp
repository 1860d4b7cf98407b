#pragma once
// The floating-point environment of the run: invalid operation, division by zero and overflow
// are faults that end the run with a report; underflow and inexact results pass silently.
#include <cfenv>
#include <limits>

#include "engine/fp_faults.hpp"

namespace kest {

// A double too large for a REAL becomes an overflow fault when it is stored: IEEE conversion.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

enum class MathFault { INVALID, DIVIDE_BY_ZERO, OVERFLOW };

// The report's code (M6101, M6103, M6104) and the fault's name (invalid, divide by zero,
// overflow); the message line is MATH_FAULT_MESSAGE_START followed by the name.
const char* MATH_FAULT_CODE(MathFault fault);
const char* MATH_FAULT_NAME(MathFault fault);
inline constexpr const char* MATH_FAULT_MESSAGE_START = "floating-point error: ";

// The report of a fault that the engine handed back as an outcome (never FpFault::NONE).
constexpr MathFault MATH_FAULT_OF(FpFault fault) {
  if (fault == FpFault::DIVIDE_BY_ZERO) return MathFault::DIVIDE_BY_ZERO;
  if (fault == FpFault::OVERFLOW) return MathFault::OVERFLOW;
  return MathFault::INVALID;
}

// Clears the flags, enables the three traps and installs the handler that reports a fault,
// closes the open units and ends the process with exit status 1.
void ENABLE_FP_TRAPS();
// Restores the environment and handler that were in force before ENABLE_FP_TRAPS.
void DISABLE_FP_TRAPS();

// Reports a fault found by a check of our own (outside the trap handler): throws its RunFailure.
[[noreturn]] void MATH_FAILURE(MathFault fault);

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

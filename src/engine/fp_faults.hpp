#pragma once
// Floating-point faults seen from inside the process. main10 runs with traps on, so a fault
// ends it at once; an in-process client runs without traps and learns of a fault from the
// exception flags of its thread: the synthesis watches them over each stretch of work and hands
// back the fault as an outcome.
#include <cfenv>
#include <cstdint>

namespace kest {

enum class FpFault : std::uint8_t { NONE, INVALID, DIVIDE_BY_ZERO, OVERFLOW };

inline constexpr int FAULT_FLAGS = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// The fault that a set of raised flags stands for. A division by zero or an overflow makes an
// infinity, from which an invalid operation often follows; so with several flags raised the
// division by zero, then the overflow, is named as the first fault.
constexpr FpFault FAULT_OF_FLAGS(int flags) {
  if (flags & FE_DIVBYZERO) return FpFault::DIVIDE_BY_ZERO;
  if (flags & FE_OVERFLOW) return FpFault::OVERFLOW;
  if (flags & FE_INVALID) return FpFault::INVALID;
  return FpFault::NONE;
}

// Clears the three fault flags of the calling thread when made; fault() tells what was raised
// since.
class FaultWatch {
 public:
  FaultWatch() { std::feclearexcept(FAULT_FLAGS); }
  FpFault fault() const { return FAULT_OF_FLAGS(std::fetestexcept(FAULT_FLAGS)); }
};

}  // namespace kest

#pragma once
// Floating-point faults seen from inside the process. main10 runs with traps on, so a fault
// ends it at once; an in-process client runs without traps and learns of a fault from the
// exception flags of its thread: the engine watches them over each stretch of work and hands
// back the fault as an outcome.
#include <cfenv>
#include <cstdint>

namespace kest {

// The three faults that end a run of main10: an invalid operation, a division by zero and an
// overflow (underflow and inexact results pass silently).
enum class FpFault : std::uint8_t { none, invalid, divide_by_zero, overflow };

inline constexpr int fault_flags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// The fault that a set of raised flags stands for. A division by zero or an overflow makes an
// infinity, from which an invalid operation often follows; so with several flags raised the
// division by zero, then the overflow, is named as the first fault.
constexpr FpFault fault_of_flags(int flags) {
  if (flags & FE_DIVBYZERO) return FpFault::divide_by_zero;
  if (flags & FE_OVERFLOW) return FpFault::overflow;
  if (flags & FE_INVALID) return FpFault::invalid;
  return FpFault::none;
}

// Clears the three fault flags of the calling thread when made; fault() tells what was raised
// since.
class FaultWatch {
 public:
  FaultWatch() { std::feclearexcept(fault_flags); }
  FpFault fault() const { return fault_of_flags(std::fetestexcept(fault_flags)); }
};

}  // namespace kest

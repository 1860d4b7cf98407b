#pragma once
// The precision model of the synthesis. REAL is a 32-bit IEEE float and holds every stored
// spectrum value; double is a 64-bit IEEE float. Every expression is evaluated with double
// intermediates (53-bit significand, rounding to nearest), and its result is rounded to REAL
// exactly where the system stores a REAL. In code: widen each REAL operand with to_double()
// (exact), compute in double, and store with to_real() (one rounding, which raises the overflow
// flag when the value is too large for a REAL). docs/precision.md tells the whole model.
#include <cstdint>

namespace kest {

using REAL = float;

constexpr double to_double(REAL value) { return static_cast<double>(value); }
constexpr double to_double(std::int32_t value) { return static_cast<double>(value); }
constexpr REAL to_real(double value) { return static_cast<REAL>(value); }

}  // namespace kest

#pragma once
// The text forms of numbers in list-directed output records.
#include "engine/real_arithmetic.hpp"
#include <cstdint>

namespace kest {

inline constexpr int integer_text_max = 11;
inline constexpr int real_text_max = 15;

// Decimal digits without leading zeros, a minus sign for negative values. Writes at most
// 11 characters to out (no terminating zero) and returns their number.
int write_integer_text(std::int32_t value, char* out);

// The text of a REAL: 7 significant digits, fixed form for magnitudes from 1 up to 10^7,
// exponent form otherwise. Writes at most 15 characters to out and returns their number.
int write_real_text(REAL value, char* out);

}  // namespace kest

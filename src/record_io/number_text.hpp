#pragma once
// The text forms of numbers in list-directed output records.
#include <cstdint>

namespace kest {

inline constexpr int INTEGER_TEXT_MAX = 11;
inline constexpr int REAL_TEXT_MAX = 15;

// Decimal digits without leading zeros, a minus sign for negative values. Writes at most
// 11 characters to out (no terminating zero) and returns their number.
int INTEGER_TEXT(std::int32_t value, char* out);

// The text of a REAL: 7 significant digits, fixed form for magnitudes from 1 up to 10^7,
// exponent form otherwise. Writes at most 15 characters to out and returns their number.
int REAL_TEXT(float value, char* out);

}  // namespace kest

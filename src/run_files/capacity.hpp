#pragma once
// main10 holds at most this many samples, and at most this many disc-line entries: its
// per-sample arrays and its disc-line table have this capacity.
#include <cstdint>

namespace kest {

inline constexpr std::int32_t capacity = 10000;

}  // namespace kest

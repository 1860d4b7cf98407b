/*
 * Maps two bytes to a window over the finite span of the given wavelengths: bytes 0 to 254 run
 * from the lowest to the highest, and 255 reaches one span past the highest.
 */
#include "window_choice.hpp"

#include <algorithm>
#include <cmath>

namespace kest::fuzz {

namespace {

constexpr double FRACTION_STEPS = 254.0;  // bytes 0 to 254 span the wavelengths
constexpr std::uint8_t BEYOND = 255;      // one span above the highest wavelength

}  // namespace

std::optional<Window> window_of(std::uint8_t low_byte, std::uint8_t high_byte, std::span<const double> wavelengths) {
  bool any = false;
  double lowest = 0, highest = 0;
  for (const double w : wavelengths) {
    if (!std::isfinite(w)) continue;
    lowest = any ? std::min(lowest, w) : w;
    highest = any ? std::max(highest, w) : w;
    any = true;
  }
  if (!any) return std::nullopt;
  const auto end_at = [&](std::uint8_t byte) {
    // With lowest 4000 and highest 5000, byte 127 gives 4500 and byte 255 gives 6000.
    const double fraction = byte == BEYOND ? 2.0 : byte / FRACTION_STEPS;
    return lowest + fraction * (highest - lowest);
  };
  Window window{end_at(low_byte), end_at(high_byte)};
  if (window.high < window.low) std::swap(window.low, window.high);
  // Equal ends, as from a single finite wavelength, give no window.
  if (!(window.low < window.high) || !std::isfinite(window.high)) return std::nullopt;
  return window;
}

}  // namespace kest::fuzz

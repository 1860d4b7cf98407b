#pragma once
// A wavelength window chosen by the bytes of a fuzz input: two bytes place its ends as fractions
// of the span of the wavelengths at hand, so that windows inside, around and beside the samples
// all come up.
#include <cstdint>
#include <optional>
#include <span>

namespace kest::fuzz {

struct Window {
  double low = 0;
  double high = 0;
};

// The window [low, high] with low below high whose ends lie at the fractions low_byte / 255 and
// high_byte / 255 of the span of the finite wavelengths, ends swapped when they come in the
// other order; a fraction byte of 255 lies one span beyond the highest wavelength, so that some
// windows hold no sample. Nothing when the ends coincide or no wavelength is finite.
std::optional<Window> window_of(std::uint8_t low_byte, std::uint8_t high_byte, std::span<const double> wavelengths);

}  // namespace kest::fuzz

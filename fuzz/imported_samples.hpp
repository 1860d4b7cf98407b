#pragma once
// What main10-import makes of a spectrum it has read, as the import fuzz targets check it: the
// selection of samples that it writes as FDftn.txt.
#include <cstdint>
#include "errors/command_error.hpp"

#include "inputs/spectra/imported_spectrum.hpp"

namespace kest::fuzz {

// Bytes of the input that choose the selection: the option byte (bit 0: a window, its ends in
// the next two bytes, see window_choice.hpp; bit 1: --air; bit 2: --vacuum), then the two bytes
// of the window's ends.
inline constexpr std::size_t SELECTION_BYTES = 3;

// Selects the samples of `spectrum` as main10-import does with the options chosen by
// `selection_bytes`, and checks the outcome: either a CommandError of one printable line, or
// from 2 to 10000 samples with wavelengths and fluxes that are finite single-precision numbers
// and uncertainties that are positive ones, every wavelength in the window, the counts of the
// samples kept, outside the window and left out adding up to the samples read, and the FDftn.txt
// text of them read by main10's reader, without failure, as exactly those samples.
void select_and_check(spectra::ImportedSpectrum spectrum, const std::uint8_t* selection_bytes);

// A CommandError: one printable line.
void check_spectrum_error(const CommandError& error);

}  // namespace kest::fuzz

#pragma once
// The linear scales between wavelength, pixel, model flux and observed intensity, and the
// continuum polynomial.
#include <cstdint>

#include "program_state.hpp"

namespace kest {

// Nearest INTEGER to v, halves away from zero: v - 0.5 truncated when v < 0, else v + 0.5.
// A value outside the INTEGER range is an invalid operation and ends the run.
std::int32_t NEAREST_PIXEL(double v);

// The continuum ((C3*t + C2)*t + C1)*t + C0 at t = x * 0.001 (single-precision 0.001): the
// first product takes t as computed, the later ones t rounded to REAL.
float CONTINUUM(float C0, float C1, float C2, float C3, float x);

// QPERF and FPERQ from the reference fluxes and observed-scale values.
void COMPUTE_SCALE_FACTORS(ProgramState& s);

// Pixel of a wavelength; stops the run with the wavelength calibration error when WREF1 = WREF2.
std::int32_t WAVE_TO_PIXEL(const ProgramState& s, float W);
// Pixel of a model flux; stops the run with the flux calibration error when IPF1 = IPF2 or
// FREF1 = 0.
std::int32_t FLUX_TO_PIXEL(const ProgramState& s, float F);

// Model flux on the observed scale, and observed intensity on the model flux scale.
float MODEL_ON_OBSERVED_SCALE(const ProgramState& s, float model);
float OBSERVED_ON_MODEL_SCALE(const ProgramState& s, float observed);

}  // namespace kest

#pragma once
// The linear scales between wavelength, pixel, model flux and observed intensity, each fixed
// by two reference points, and the pixel conversions. Values in, values out: a calibration
// error or a pixel beyond the INTEGER range comes back as the conversion's status.
#include <cstdint>

#include "engine/real_arithmetic.hpp"

namespace kest {

// Wavelength to pixel: WREF1 at pixel IPW1, WREF2 at pixel IPW2.
struct WavelengthCalibration {
  REAL WREF1 = 0, WREF2 = 0;
  std::int32_t IPW1 = 0, IPW2 = 0;
};

// Model flux to pixel: FREF1 at pixel IPF1, FREF2 at pixel IPF2.
struct FluxCalibration {
  REAL FREF1 = 0;
  std::int32_t IPF1 = 0;
  REAL FREF2 = 0;
  std::int32_t IPF2 = 0;
};

// The observed intensities QREF1 and QREF2 that correspond to FREF1 and FREF2.
struct ObservedScale {
  REAL QREF1 = 0, QREF2 = 0;
};

// Model flux and observed intensity, each to the other: QPERF observed units per model flux
// unit, FPERQ model flux units per observed unit.
struct FluxScales {
  REAL FREF2 = 0, QREF2 = 0;
  REAL QPERF = 0, FPERQ = 0;
};

// QPERF = (QREF1 - QREF2)/(FREF1 - FREF2) and FPERQ, its inverse ratio, each stored as REAL.
// Equal reference fluxes or observed values divide by zero.
FluxScales flux_scales(const FluxCalibration& flux, const ObservedScale& observed);

// Model flux on the observed scale: (model - FREF2) * QPERF + QREF2, as REAL.
REAL model_on_observed_scale(const FluxScales& scales, REAL model);
// Observed intensity on the model flux scale: (observed - QREF2) * FPERQ + FREF2, as REAL.
REAL observed_on_model_scale(const FluxScales& scales, REAL observed);

struct PixelConversion {
  enum class Status : std::uint8_t {
    ok,
    calibration_error,      // the calibration is degenerate
    outside_integer_range,  // the rounded pixel is no INTEGER: an invalid operation
  };
  Status status = Status::ok;
  std::int32_t pixel = 0;
};

// Nearest INTEGER to v, halves away from zero: v - 0.5 truncated when v < 0, else v + 0.5.
PixelConversion nearest_pixel(double v);

// Pixel of a wavelength; a calibration error when WREF1 = WREF2.
PixelConversion WAVE_TO_PIXEL(const WavelengthCalibration& calibration, REAL W);
// Pixel of a model flux, from the REAL value on the pixel scale; a calibration error when
// IPF1 = IPF2 or FREF1 = 0 (equal fluxes are not tested).
PixelConversion FLUX_TO_PIXEL(const FluxCalibration& calibration, REAL F);

}  // namespace kest

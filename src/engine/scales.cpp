/*
 * Converts between wavelength, pixel, model flux and observed intensity along straight lines
 * through two reference points, computing in double and rounding to REAL wherever a value is
 * stored. flux_scales derives both flux slopes once for the two flux conversions. The pixel
 * conversions round through nearest_pixel, which returns a pixel beyond the 32-bit range as a
 * status instead of converting it.
 */
#include "engine/scales.hpp"

namespace kest {

FluxScales flux_scales(const FluxCalibration& flux, const ObservedScale& observed) {
  const double flux_span = to_double(flux.FREF1) - to_double(flux.FREF2);
  const double observed_span = to_double(observed.QREF1) - to_double(observed.QREF2);
  FluxScales scales;
  scales.FREF2 = flux.FREF2;
  scales.QREF2 = observed.QREF2;
  // Each slope is rounded to REAL on its own, so QPERF times FPERQ need not be exactly 1.
  scales.QPERF = to_real(observed_span / flux_span);
  scales.FPERQ = to_real(flux_span / observed_span);
  return scales;
}

REAL model_on_observed_scale(const FluxScales& scales, REAL model) {
  return to_real((to_double(model) - to_double(scales.FREF2)) * to_double(scales.QPERF) +
                 to_double(scales.QREF2));
}

REAL observed_on_model_scale(const FluxScales& scales, REAL observed) {
  return to_real((to_double(observed) - to_double(scales.QREF2)) * to_double(scales.FPERQ) +
                 to_double(scales.FREF2));
}

PixelConversion nearest_pixel(double v) {
  // Adding or subtracting 0.5 before truncating toward zero rounds halves away from zero: 2.5
  // gives 3.0 and pixel 3, -2.5 gives -3.0 and pixel -3.
  const double w = v < 0 ? v - 0.5 : v + 0.5;
  // Truncation toward zero is defined only strictly inside (-2^31 - 1, 2^31).
  if (!(w > -2147483649.0 && w < 2147483648.0)) {
    return {PixelConversion::Status::outside_integer_range, 0};
  }
  return {PixelConversion::Status::ok, static_cast<std::int32_t>(w)};
}

PixelConversion WAVE_TO_PIXEL(const WavelengthCalibration& c, REAL W) {
  if (c.WREF1 == c.WREF2) return {PixelConversion::Status::calibration_error, 0};
  const double pixels_per_wave =
      (to_double(c.IPW1) - to_double(c.IPW2)) / (to_double(c.WREF1) - to_double(c.WREF2));
  return nearest_pixel((to_double(W) - to_double(c.WREF2)) * pixels_per_wave + to_double(c.IPW2));
}

PixelConversion FLUX_TO_PIXEL(const FluxCalibration& c, REAL F) {
  if (c.IPF1 == c.IPF2 || c.FREF1 == 0.0f) return {PixelConversion::Status::calibration_error, 0};
  const REAL v = to_real(((to_double(F) - to_double(c.FREF2)) /
                          (to_double(c.FREF1) - to_double(c.FREF2))) *
                             (to_double(c.IPF1) - to_double(c.IPF2)) +
                         to_double(c.IPF2));
  return nearest_pixel(to_double(v));
}

}  // namespace kest

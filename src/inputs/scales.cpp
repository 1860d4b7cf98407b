/*
 * Converts between wavelengths, fluxes and pixels, and between the model and observed flux scales,
 * using calibrations from the fsm.txt header and qdqd.txt. It also evaluates the cubic continuum.
 * The arithmetic runs in double, with results rounded to float at set points.
 */
#include "inputs/scales.hpp"

#include "outputs/error_report.hpp"
#include "record_io/record_io.hpp"

namespace kest {

std::int32_t NEAREST_PIXEL(double v) {
  // Rounds half away from zero: 2.5 gives 3.0, then 3; -2.5 gives -3.0, then -3.
  const double w = v < 0 ? v - 0.5 : v + 0.5;
  // Truncation toward zero is defined only strictly inside (-2^31 - 1, 2^31).
  if (!(w > -2147483649.0 && w < 2147483648.0)) MATH_FAILURE(MathFault::INVALID);
  return static_cast<std::int32_t>(w);
}

float CONTINUUM(float C0, float C1, float C2, float C3, float x) {
  // x is scaled by the float 0.001. The first product uses t in double, and the later products use
  // t rounded to float.
  const double t = double(x) * double(0.001f);
  const double t_real = double(float(t));
  // Horner form: ((C3 t + C2) t + C1) t + C0.
  double v = double(C3) * t;
  v = (v + double(C2)) * t_real;
  v = (v + double(C1)) * t_real;
  return float(v + double(C0));
}

void COMPUTE_SCALE_FACTORS(ProgramState& s) {
  s.QPERF = float((double(s.QREF1) - double(s.QREF2)) / (double(s.FREF1) - double(s.FREF2)));
  s.FPERQ = float((double(s.FREF1) - double(s.FREF2)) / (double(s.QREF1) - double(s.QREF2)));
}

std::int32_t WAVE_TO_PIXEL(const ProgramState& s, float W) {
  // Equal reference wavelengths would zero the slope's denominator, so the run stops with the
  // calibration report.
  if (s.WREF1 == s.WREF2) {
    REPORT_ERROR(WAVELENGTH_CALIBRATION_ERROR);
    ERROR_STOP();
  }
  const double pixels_per_wave =
      (double(s.IPW1) - double(s.IPW2)) / (double(s.WREF1) - double(s.WREF2));
  // Example: WREF1 5000, WREF2 4000, IPW1 1000, IPW2 0 give 1 pixel per unit; W 4500.4 gives
  // 500.4, plus 0.5, truncated to 500.
  return NEAREST_PIXEL((double(W) - double(s.WREF2)) * pixels_per_wave + double(s.IPW2));
}

std::int32_t FLUX_TO_PIXEL(const ProgramState& s, float F) {
  if (s.IPF1 == s.IPF2 || s.FREF1 == 0.0f) {
    REPORT_ERROR(FLUX_CALIBRATION_ERROR);
    ERROR_STOP();
  }
  // The value is rounded to float before it is rounded to a pixel.
  const float v = float(((double(F) - double(s.FREF2)) / (double(s.FREF1) - double(s.FREF2))) *
                            (double(s.IPF1) - double(s.IPF2)) +
                        double(s.IPF2));
  return NEAREST_PIXEL(double(v));
}

float MODEL_ON_OBSERVED_SCALE(const ProgramState& s, float model) {
  // Maps FREF2 to QREF2 and FREF1 to QREF1, through the QPERF that COMPUTE_SCALE_FACTORS sets.
  return float((double(model) - double(s.FREF2)) * double(s.QPERF) + double(s.QREF2));
}

float OBSERVED_ON_MODEL_SCALE(const ProgramState& s, float observed) {
  return float((double(observed) - double(s.QREF2)) * double(s.FPERQ) + double(s.FREF2));
}

}  // namespace kest

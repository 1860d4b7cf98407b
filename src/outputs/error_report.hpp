#pragma once
// The error report ERROR.TXT: deleted at the start of every run, replaced by each report. Each
// report opens the file, writes its records from the start and closes it.
#include <cstdint>
#include <string_view>

#include "engine/scales.hpp"
#include "engine/fixed_text.hpp"

namespace kest {

inline constexpr std::string_view FLUX_CALIBRATION_ERROR =
    "ERROR ON TERENNING  pixel INTO flux CLIBRATION ERROR";
inline constexpr std::string_view WAVELENGTH_CALIBRATION_ERROR =
    "ERROR ON TERENNING WAVE LENGTH INTO pixel  CLIBRATION ERROR";
inline constexpr std::string_view NEGATIVE_ROTGAUSS_ERROR = "erf-erf<0 ERROR ON CALCULATION";
inline constexpr std::string_view VOIGT_HALFWIDTH_ERROR =
    "Trable on calculating full half width of Voigt, NEWTON-RAPHSON method";
inline constexpr std::string_view ROTGAUSS_HALFWIDTH_ERROR =
    "Trable on calculating full half width of Rotate-Gauss, NEWTON-RAPHSON method";

// A report of one record: the text alone.
void REPORT_ERROR(std::string_view text);
// A half-width solver's report for a V or M record: its text, then "NO converge after ", the
// step count and " iterations".
void REPORT_NO_CONVERGENCE(const Code& SHAPE, std::int32_t steps);
// A component whose shape code has no profile: "UNKNOWN SHAPE CODE ", the code, " IN LINE ",
// the record's count.
void REPORT_UNKNOWN_SHAPE(const Code& SHAPE, std::int32_t NLINE);

// The pixel of a conversion, for a run that goes on only with a valid pixel: a calibration
// error writes its report (text) and stops the run; a pixel beyond the INTEGER range is an
// invalid operation.
std::int32_t PIXEL_OR_STOP(const PixelConversion& conversion, std::string_view calibration_error);

}  // namespace kest

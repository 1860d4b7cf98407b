#pragma once
// The error report ERROR.TXT: deleted at the start of every run, replaced by each report. Each
// report opens the file, writes its records from the start and closes it.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/component_codes.hpp"
#include "engine/fixed_text.hpp"
#include "engine/scales.hpp"
#include "record_io/record_context.hpp"

namespace kest {

inline constexpr std::string_view flux_calibration_error =
    "ERROR ON TERENNING  pixel INTO flux CLIBRATION ERROR";
inline constexpr std::string_view wavelength_calibration_error =
    "ERROR ON TERENNING WAVE LENGTH INTO pixel  CLIBRATION ERROR";
inline constexpr std::string_view negative_rotgauss_error = "erf-erf<0 ERROR ON CALCULATION";
inline constexpr std::string_view voigt_halfwidth_error =
    "Trable on calculating full half width of Voigt, NEWTON-RAPHSON method";
inline constexpr std::string_view rotgauss_halfwidth_error =
    "Trable on calculating full half width of Rotate-Gauss, NEWTON-RAPHSON method";

// A report of one record: the text alone.
void report_error(RecordContext& context, std::string_view text);
// A half-width solver's report for a V or M record: its text, then "NO converge after ", the
// step count and " iterations".
void report_no_convergence(RecordContext& context, Shape shape, std::int32_t steps);
// A component whose shape code has no profile: "UNKNOWN SHAPE CODE ", the code, " IN LINE ",
// the record's count.
void report_unknown_shape(RecordContext& context, const Code& SHAPE, std::int32_t NLINE);
// A record of shape D whose limb-darkening coefficient lies outside 0 to 1: "LIMB DARKENING ",
// the value, " OUTSIDE 0 TO 1 IN LINE ", the record's count.
void report_epsilon_outside(RecordContext& context, REAL EXTRA1, std::int32_t NLINE);

// The bytes each report leaves in ERROR.TXT, for a run made in process that writes no file.
std::string error_report_bytes(std::string_view text);
std::string no_convergence_report_bytes(Shape shape, std::int32_t steps);
std::string unknown_shape_report_bytes(const Code& SHAPE, std::int32_t NLINE);
std::string epsilon_outside_report_bytes(REAL EXTRA1, std::int32_t NLINE);

// The pixel of a conversion, for a run that goes on only with a valid pixel: a calibration
// error writes its report (text) and stops the run; a pixel beyond the INTEGER range is an
// invalid operation.
std::int32_t pixel_or_stop(RecordContext& context, const PixelConversion& conversion,
                           std::string_view calibration_error);

}  // namespace kest

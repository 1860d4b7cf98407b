/*
 * Each error report is defined once, as a list of write statements. That list is played either
 * into ERROR.TXT through the record layer or into a byte string, so an in-process run gets the
 * same records a file run writes. Every file report opens the unit, writes and closes it in one
 * go. pixel_or_stop turns a pixel conversion into its pixel, or into the matching report or
 * failure.
 */
#include "outputs/error_report.hpp"

#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

namespace {

using Statement = std::initializer_list<WriteItem>;

// The write statements of each report, handed one by one to write(Statement).
template <class Write>
void no_convergence_statements(Shape shape, std::int32_t steps, Write&& write) {
  // Rotation-Gauss gets its own text; every other shape gets the Voigt text.
  const std::string_view text = shape == Shape::rotation_gauss ? rotgauss_halfwidth_error : voigt_halfwidth_error;
  write({text});
  write({"NO converge after ", steps, " iterations"});
}

template <class Write>
void unknown_shape_statements(const Code& SHAPE, std::int32_t NLINE, Write&& write) {
  write({"UNKNOWN SHAPE CODE ", SHAPE, " IN LINE ", NLINE});
}

template <class Write>
void epsilon_outside_statements(REAL EXTRA1, std::int32_t NLINE, Write&& write) {
  write({"LIMB DARKENING ", EXTRA1, " OUTSIDE 0 TO 1 IN LINE ", NLINE});
}

// Writes the statements to ERROR.TXT.
template <class Statements>
void write_report(RecordContext& context, Statements&& statements) {
  OPEN_UNIT(context, error_report_file.unit, error_report_file.name);
  // Each statement becomes one list-formatted record on the report's unit.
  statements([&](Statement items) { WRITE_LIST(context, error_report_file.unit, items); });
  CLOSE_UNIT(context, error_report_file.unit);
}

// The bytes the statements leave in ERROR.TXT.
template <class Statements>
std::string report_bytes(Statements&& statements) {
  std::string bytes;
  // These are the same statements write_report uses, turned into one record's bytes each, so the
  // string matches the file.
  statements([&](Statement items) { bytes += file_record_bytes(std::span(items.begin(), items.size())); });
  return bytes;
}

}  // namespace

void report_error(RecordContext& context, std::string_view text) {
  write_report(context, [&](auto write) { write({text}); });
}

void report_no_convergence(RecordContext& context, Shape shape, std::int32_t steps) {
  write_report(context, [&](auto write) { no_convergence_statements(shape, steps, write); });
}

void report_unknown_shape(RecordContext& context, const Code& SHAPE, std::int32_t NLINE) {
  write_report(context, [&](auto write) { unknown_shape_statements(SHAPE, NLINE, write); });
}

std::string error_report_bytes(std::string_view text) {
  return report_bytes([&](auto write) { write({text}); });
}

std::string no_convergence_report_bytes(Shape shape, std::int32_t steps) {
  return report_bytes([&](auto write) { no_convergence_statements(shape, steps, write); });
}

std::string unknown_shape_report_bytes(const Code& SHAPE, std::int32_t NLINE) {
  return report_bytes([&](auto write) { unknown_shape_statements(SHAPE, NLINE, write); });
}

void report_epsilon_outside(RecordContext& context, REAL EXTRA1, std::int32_t NLINE) {
  write_report(context, [&](auto write) { epsilon_outside_statements(EXTRA1, NLINE, write); });
}

std::string epsilon_outside_report_bytes(REAL EXTRA1, std::int32_t NLINE) {
  return report_bytes([&](auto write) { epsilon_outside_statements(EXTRA1, NLINE, write); });
}

std::int32_t pixel_or_stop(RecordContext& context, const PixelConversion& conversion,
                           std::string_view calibration_error) {
  // Ok returns the pixel. A calibration error writes the given text as the report, then calls
  // error_stop. A pixel outside the INTEGER range raises an invalid-operation math failure with no
  // report.
  switch (conversion.status) {
    case PixelConversion::Status::ok: break;
    case PixelConversion::Status::calibration_error:
      report_error(context, calibration_error);
      error_stop(context);
    case PixelConversion::Status::outside_integer_range:
      math_failure(FpFault::invalid);
  }
  return conversion.pixel;
}

}  // namespace kest

#include "outputs/error_report.hpp"

#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

namespace {

template <class WriteRecords>
void write_report(RecordContext& context, WriteRecords&& write_records) {
  OPEN_UNIT(context, error_report_file.unit, error_report_file.name);
  write_records(error_report_file.unit);
  CLOSE_UNIT(context, error_report_file.unit);
}

}  // namespace

void report_error(RecordContext& context, std::string_view text) {
  write_report(context, [&](int unit) { WRITE_LIST(context, unit, {text}); });
}

void report_no_convergence(RecordContext& context, Shape shape, std::int32_t steps) {
  const std::string_view text = shape == Shape::rotation_gauss ? rotgauss_halfwidth_error : voigt_halfwidth_error;
  write_report(context, [&](int unit) {
    WRITE_LIST(context, unit, {text});
    WRITE_LIST(context, unit, {"NO converge after ", steps, " iterations"});
  });
}

void report_unknown_shape(RecordContext& context, const Code& SHAPE, std::int32_t NLINE) {
  write_report(context,
               [&](int unit) { WRITE_LIST(context, unit, {"UNKNOWN SHAPE CODE ", SHAPE, " IN LINE ", NLINE}); });
}

void report_epsilon_outside(RecordContext& context, REAL EXTRA1, std::int32_t NLINE) {
  write_report(context, [&](int unit) {
    WRITE_LIST(context, unit, {"LIMB DARKENING ", EXTRA1, " OUTSIDE 0 TO 1 IN LINE ", NLINE});
  });
}

std::int32_t pixel_or_stop(RecordContext& context, const PixelConversion& conversion,
                           std::string_view calibration_error) {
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

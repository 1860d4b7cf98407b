#include "outputs/error_report.hpp"

#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

namespace {

template <class WriteRecords>
void write_report(WriteRecords&& write_records) {
  OPEN_UNIT(ERROR_REPORT_FILE.unit, ERROR_REPORT_FILE.name);
  write_records(ERROR_REPORT_FILE.unit);
  CLOSE_UNIT(ERROR_REPORT_FILE.unit);
}

}  // namespace

void REPORT_ERROR(std::string_view text) {
  write_report([&](int unit) { WRITE_LIST(unit, {text}); });
}

void REPORT_NO_CONVERGENCE(const Code& SHAPE, std::int32_t steps) {
  const std::string_view text = SHAPE == "M" ? ROTGAUSS_HALFWIDTH_ERROR : VOIGT_HALFWIDTH_ERROR;
  write_report([&](int unit) {
    WRITE_LIST(unit, {text});
    WRITE_LIST(unit, {"NO converge after ", steps, " iterations"});
  });
}

void REPORT_UNKNOWN_SHAPE(const Code& SHAPE, std::int32_t NLINE) {
  write_report([&](int unit) { WRITE_LIST(unit, {"UNKNOWN SHAPE CODE ", SHAPE, " IN LINE ", NLINE}); });
}

std::int32_t PIXEL_OR_STOP(const PixelConversion& conversion, std::string_view calibration_error) {
  switch (conversion.status) {
    case PixelConversion::Status::OK: break;
    case PixelConversion::Status::CALIBRATION_ERROR:
      REPORT_ERROR(calibration_error);
      ERROR_STOP();
    case PixelConversion::Status::OUTSIDE_INTEGER_RANGE:
      MATH_FAILURE(MathFault::INVALID);
  }
  return conversion.pixel;
}

}  // namespace kest

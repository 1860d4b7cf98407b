#include "outputs/error_report.hpp"

#include "fixed_files.hpp"
#include "record_io/record_io.hpp"

namespace kest {

namespace {

// Every report opens the file, writes its records from the start and closes it.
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

void REPORT_NO_CONVERGENCE(std::string_view text, std::int32_t steps) {
  write_report([&](int unit) {
    WRITE_LIST(unit, {text});
    WRITE_LIST(unit, {"NO converge after ", steps, " iterations"});
  });
}

void REPORT_UNKNOWN_SHAPE(std::string_view shape, std::int32_t line) {
  write_report([&](int unit) { WRITE_LIST(unit, {"UNKNOWN SHAPE CODE ", shape, " IN LINE ", line}); });
}

}  // namespace kest

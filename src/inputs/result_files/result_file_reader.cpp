#include "inputs/result_files/result_file_reader.hpp"

#include <cstdint>
#include <optional>

#include "errors/command_error.hpp"
#include "inputs/result_files/record_reads.hpp"
#include "inputs/input_files.hpp"
#include "record_io/record_io.hpp"

namespace kest {

namespace {

// Any unit serves: one result file is read at a time and closed before the next.
constexpr int result_read_unit = 1;

// Reads the count record and then the sample records of a result file; read_sample reads one
// sample record from the unit. A count below 1 means no sample, as main10 writes the count of
// an observed spectrum without samples as it stands.
template <class ReadSample>
void read_sample_records(RecordContext& context, std::string_view file_name, ReadSample&& read_sample) {
  const std::string name = require_input_file(context, file_name, "; run main10 in this folder first");
  std::int32_t count = 0;
  std::int32_t samples_read = 0;
  bool count_read = false;
  const std::optional<RecordFailure> failure = run_record_reads(context, [&] {
    open_unit_existing(context, result_read_unit, file_name);
    READ_LIST(context, result_read_unit, {count});
    count_read = true;
    if (count > capacity) return;
    for (; samples_read < count; ++samples_read) read_sample(result_read_unit);
    CLOSE_UNIT(context, result_read_unit);
  });
  const bool end_of_file = failure && failure->code == "F6501";
  if (failure && !count_read) {
    throw input_error(name + ": " + (end_of_file ? "no sample count in the first record"
                                                : "the sample count: " + failure->message));
  }
  if (count > capacity) {
    throw input_error(name + ": the sample count " + std::to_string(count) + " exceeds " +
                     std::to_string(capacity) + ", the most main10 writes");
  }
  if (end_of_file) {
    throw input_error(name + ": truncated: the file announces " + std::to_string(count) +
                     " samples but ends after " + std::to_string(samples_read) + " (" +
                     failure->message + ")");
  }
  if (failure) throw input_error(name + ": " + failure->message);
}

}  // namespace

std::vector<ComparisonRecord> read_comparison_file(RecordContext& context, std::string_view name) {
  std::vector<ComparisonRecord> records;
  read_sample_records(context, name, [&](int unit) {
    ComparisonRecord& r = records.emplace_back();
    READ_LIST(context, unit, {r.wavelength, r.model, r.observation, r.difference});
  });
  return records;
}

std::vector<REAL> read_continuum_file(RecordContext& context, std::string_view name) {
  std::vector<REAL> values;
  read_sample_records(context, name, [&](int unit) { READ_LIST(context, unit, {values.emplace_back()}); });
  return values;
}

}  // namespace kest

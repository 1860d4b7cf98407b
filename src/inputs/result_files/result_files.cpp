#include "inputs/result_files/result_files.hpp"

#include <cstdint>
#include <optional>

#include "inputs/result_files/input_error.hpp"
#include "inputs/result_files/record_reads.hpp"
#include "inputs/input_files.hpp"
#include "record_io/record_io.hpp"

namespace kest {

namespace {

// Any unit serves: one result file is read at a time and closed before the next.
constexpr int RESULT_READ_UNIT = 1;

// Reads the count record and then the sample records of a result file; read_sample reads one
// sample record from the unit. A count below 1 means no sample, as main10 writes the count of
// an observed spectrum without samples as it stands.
template <class ReadSample>
void read_sample_records(const std::string& name, ReadSample&& read_sample) {
  require_input_file(name, "; run main10 in this folder first");
  std::int32_t count = 0;
  std::int32_t samples_read = 0;
  bool count_read = false;
  const std::optional<RecordFailure> failure = run_record_reads([&] {
    OPEN_UNIT_EXISTING(RESULT_READ_UNIT, name);
    READ_LIST(RESULT_READ_UNIT, {count});
    count_read = true;
    if (count > CAPACITY) return;
    for (; samples_read < count; ++samples_read) read_sample(RESULT_READ_UNIT);
    CLOSE_UNIT(RESULT_READ_UNIT);
  });
  const bool end_of_file = failure && failure->code == "F6501";
  if (failure && !count_read) {
    throw InputError(name + ": " + (end_of_file ? "no sample count in the first record"
                                                : "the sample count: " + failure->message));
  }
  if (count > CAPACITY) {
    throw InputError(name + ": the sample count " + std::to_string(count) + " exceeds " +
                     std::to_string(CAPACITY) + ", the most main10 writes");
  }
  if (end_of_file) {
    throw InputError(name + ": truncated: the file announces " + std::to_string(count) +
                     " samples but ends after " + std::to_string(samples_read) + " (" +
                     failure->message + ")");
  }
  if (failure) throw InputError(name + ": " + failure->message);
}

}  // namespace

std::vector<ComparisonRecord> read_comparison_file(const std::string& name) {
  std::vector<ComparisonRecord> records;
  read_sample_records(name, [&](int unit) {
    ComparisonRecord& r = records.emplace_back();
    READ_LIST(unit, {r.wavelength, r.model, r.observation, r.difference});
  });
  return records;
}

std::vector<float> read_continuum_file(const std::string& name) {
  std::vector<float> values;
  read_sample_records(name, [&](int unit) { READ_LIST(unit, {values.emplace_back()}); });
  return values;
}

}  // namespace kest

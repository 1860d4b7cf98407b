#include "inputs/result_files/record_reads.hpp"

#include <filesystem>
#include <system_error>

#include "inputs/result_files/input_error.hpp"
#include "record_io/printable_text.hpp"
#include "record_io/record_io.hpp"

namespace kest {

std::optional<RecordFailure> run_record_reads(const std::function<void()>& reads) {
  START_RECORD_LAYER();
  std::optional<RecordFailure> failure;
  try {
    reads();
  } catch (const RunFailure& f) {
    // As the failure report shows them: a value quoted in the message may hold any byte.
    failure = RecordFailure{f.code, PRINTABLE(f.file_name), PRINTABLE(f.message)};
  }
  START_RECORD_LAYER();
  return failure;
}

void require_input_file(const std::string& name, const std::string& missing_hint) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(name, error);
  if (status.type() == fs::file_type::not_found) {
    throw InputError(name + ": no such file" + missing_hint);
  }
  if (error) throw InputError(name + ": " + error.message());
  if (!fs::is_regular_file(status)) throw InputError(name + ": not a regular file");
  if (fs::file_size(name, error) == 0 && !error) throw InputError(name + ": the file is empty");
}

}  // namespace kest

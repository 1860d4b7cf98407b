/*
 * Turns failures of the record layer into values and checks an input file before a reader opens
 * it. This lets companion commands report one-line errors and open only existing files.
 */
#include "inputs/result_files/record_reads.hpp"

#include <filesystem>
#include <system_error>

#include "errors/command_error.hpp"
#include "record_io/printable_text.hpp"
#include "record_io/record_io.hpp"
#include "record_io/unit_state.hpp"

namespace kest {

std::optional<RecordFailure> run_record_reads(RecordContext& context, const std::function<void()>& reads) {
  std::optional<RecordFailure> failure;
  try {
    reads();
  } catch (const RunFailure& f) {
    // As the failure report shows them: a value quoted in the message may hold any byte.
    failure = RecordFailure{f.code, printable(f.file_name), printable(f.message)};
  }
  // Runs whether reads finished or ended in a RunFailure, so no unit of the context stays open
  // after either.
  close_units_quietly(context);
  return failure;
}

std::string require_input_file(const RecordContext& context, std::string_view file_name,
                               const std::string& missing_hint, const std::string& empty_hint) {
  namespace fs = std::filesystem;
  const std::string name = context.path_of(file_name);
  std::error_code error;
  const fs::file_status status = fs::status(name, error);
  // A missing file gets its own message with the hint; other status errors are reported by their
  // system message.
  if (status.type() == fs::file_type::not_found) {
    throw input_error(name + ": no such file" + missing_hint);
  }
  if (error) throw input_error(name + ": " + error.message());
  if (!fs::is_regular_file(status)) throw input_error(name + ": not a regular file");
  // A failed size read is not taken as empty: the empty message needs the size call to succeed and
  // return 0.
  if (fs::file_size(name, error) == 0 && !error) throw input_error(name + ": the file is empty" + empty_hint);
  return name;
}

}  // namespace kest

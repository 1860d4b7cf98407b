#pragma once
// Reads through the record layer with its failure turned into a value: the record layer throws
// a failing read's RunFailure, which main10 writes as its report and a command shows as its
// own one-line error.
#include <functional>
#include <optional>
#include <string>

namespace kest {

// What the record layer's failure report says: its code (such as "F6501"), the file as opened
// and the message (such as "line 3: end of file: no record is left to read"), file and message
// with the report's escapes of bytes outside printable ASCII.
struct RecordFailure {
  std::string code;
  std::string file;
  std::string message;
};

// Runs reads (calls of the record layer) on a freshly started record layer and returns the
// failure that ended them, if any. Every unit that the reads leave connected is closed
// afterwards.
std::optional<RecordFailure> run_record_reads(const std::function<void()>& reads);

// Throws InputError unless name is an existing regular file holding at least one byte. Opening a
// unit creates a missing file, so a reader that must not create files checks first. The hint
// follows the message of a missing file.
void require_input_file(const std::string& name, const std::string& missing_hint = "");

}  // namespace kest

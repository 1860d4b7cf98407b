#pragma once
// Reads through the record layer with its failure turned into a value: the record layer throws
// a failing read's RunFailure, which main10 writes as its report and a command shows as its
// own one-line error.
#include <functional>
#include "errors/command_error.hpp"
#include <optional>
#include <string>
#include <string_view>

#include "record_io/record_context.hpp"

namespace kest {

// What the record layer's failure report says: its code (such as "F6501"), the file as opened
// and the message (such as "line 3: end of file: no record is left to read"), file and message
// with the report's escapes of bytes outside printable ASCII.
struct RecordFailure {
  std::string code;
  std::string file;
  std::string message;
};

// Runs reads (calls of the record layer on the context) and returns the failure that ended them,
// if any. Every unit of the context is closed afterwards.
std::optional<RecordFailure> run_record_reads(RecordContext& context, const std::function<void()>& reads);

// Throws an input error unless the file (a fixed name in the context's folder) exists, is a
// regular file and holds at least one byte; returns its path. A reader that must not create
// files checks first. The hint follows the message of a missing file, of an empty one the
// empty hint.
std::string require_input_file(const RecordContext& context, std::string_view name,
                               const std::string& missing_hint = "", const std::string& empty_hint = "");

}  // namespace kest

#pragma once
// A unit of a record context: the file it is connected to, its reading position and its
// output buffer. Internal to src/record_io.
#include <cstddef>

#include "record_io/input_cursor.hpp"
#include "record_io/output_buffer.hpp"
#include "record_io/record_context.hpp"

namespace kest {

inline constexpr std::size_t file_name_bytes = 1024;
// A unit's output reaches its file 64 KiB at a time: a result file of 10000 records in about a
// dozen writes.
inline constexpr std::size_t output_buffer_bytes = 65536;

struct Unit {
  bool connected = false;
  int fd = -1;
  char name[file_name_bytes] = {};  // as opened (the context's folder and the name), without
                                    // leading and trailing blanks
  bool created = false;             // OPEN_UNIT created the file: nothing to cut
  bool writing = false;             // the first write has happened
  bool read_only = false;           // OPEN_UNIT_EXISTING: never written
  InputCursor input;
  OutputBuffer<output_buffer_bytes> output;
};

// Closes every connected unit as CLOSE_UNIT does (a failure to write ends the run).
void close_all_units(RecordContext& context);
// Writes buffered output and closes every connected unit, ignoring every error: the last step
// of a failure report, also from the trap handler (system calls only).
void close_units_quietly(RecordContext& context);
// CR LF on the console when a line is open (system calls only).
void end_console_line_quietly(RecordContext& context);

}  // namespace kest

#pragma once
// The record layer's own program-wide state: the unit table and the console line flags.
// Internal to src/record_io.
#include <cstddef>

#include "record_io/input_cursor.hpp"
#include "record_io/output_buffer.hpp"
#include "record_io/record_io.hpp"

namespace kest {

inline constexpr std::size_t FILE_NAME_BYTES = 1024;
// A unit's output reaches its file 64 KiB at a time: a result file of 10000 records in about a
// dozen writes.
inline constexpr std::size_t OUTPUT_BUFFER_BYTES = 65536;

struct Unit {
  bool connected = false;
  int fd = -1;
  char name[FILE_NAME_BYTES] = {};  // as opened, without leading and trailing blanks
  bool created = false;             // OPEN_UNIT created the file: nothing to cut
  bool writing = false;             // the first write has happened
  bool read_only = false;           // OPEN_UNIT_EXISTING: never written
  InputCursor input;
  OutputBuffer<OUTPUT_BUFFER_BYTES> output;
};

struct ConsoleState {
  bool line_open = false;      // a record has been shown and its line not yet ended
  bool any_record_shown = false;
};

struct RecordLayerState {
  Unit units[MAX_UNIT + 1];
  ConsoleState console;
};

RecordLayerState& record_layer();

// Closes every connected unit as CLOSE_UNIT does (a failure to write ends the run).
void close_all_units();
// Writes buffered output and closes every connected unit, ignoring every error: the last step
// of a failure report, also from the trap handler (system calls only).
void close_units_quietly();
// CR LF on standard output when a console line is open (system calls only).
void end_console_line_quietly();

}  // namespace kest

#pragma once
// The record layer: the only code that opens files, parses or formats numbers, shows console
// records or ends the run.
//
// Units connect small numbers to files. A unit is opened on an existing file for reading and
// writing (falling back to reading only, then writing only), or on a new empty file; its first
// write cuts the file at the reading position, so it holds exactly the records written after
// opening. Output is buffered per unit and reaches the file when the buffer is full, when the
// unit is closed, and when the run ends in any way.
//
// The run ends by unwinding to main: STOP_RUN, ERROR_STOP and the failure reports close the open
// units, write their console or standard-error bytes and throw RunEnded, which only the
// driver catches. A floating-point trap is the one exception: its handler reports, closes the
// units and ends the process itself.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "record_io/fixed_text.hpp"
#include "record_io/fp_traps.hpp"
#include "record_io/statement_items.hpp"

namespace kest {

// Destination of WRITE_LIST for console records (standard output).
inline constexpr int CONSOLE = -1;
// Unit numbers are 0 to MAX_UNIT.
inline constexpr int MAX_UNIT = 99;

// Thrown by every end of the run; caught only by the driver, which returns the status.
struct RunEnded {
  int exit_status;
};

// Resets the units and the console for a new run. Called once by the driver at its start.
void START_RECORD_LAYER();

void OPEN_UNIT(int unit, std::string_view file_name);
void CLOSE_UNIT(int unit);
// True when the unit's end-of-file flag is set or no unread byte is left in its file.
bool AT_END(int unit);

void READ_LIST(int unit, std::initializer_list<ReadItem> items);
void READ_TEXT80(int unit, Line80& line);
// One list-directed write statement to a unit or to the CONSOLE.
void WRITE_LIST(int unit, std::initializer_list<WriteItem> items);

// Normal end: the stop line on the console, the units closed, exit status 0.
[[noreturn]] void STOP_RUN();
// End after an error report: the same console bytes as STOP_RUN, exit status 1.
[[noreturn]] void ERROR_STOP();

// Deletes every plain, writable, non-hidden file that the name matches ("*" and "?" allowed in
// its last part) and returns how many were deleted.
std::int32_t DELETE_FILES(std::string_view name);

// The failure report of an input or output statement: code such as "F6501", statement such as
// "READ", the file name as opened, and a one-line message. Ends the run with exit status 1.
[[noreturn]] void IO_FAILURE(const char* code, const char* statement, std::string_view file_name,
                             const char* message);

}  // namespace kest

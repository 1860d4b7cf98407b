#pragma once
// The record layer: the code through which main10's run opens its files, parses and formats
// numbers, shows console records and ends. Every statement works on a record context
// (record_context.hpp): its folder, units and console.
//
// Units connect small numbers to files. A unit is opened on an existing file for reading and
// writing (falling back to reading only, then writing only), or on a new empty file; its first
// write cuts the file at the reading position, so it holds exactly the records written after
// opening. Output is buffered per unit and reaches the file when the buffer is full, when the
// unit is closed, and when the run ends in any way.
//
// The run ends by unwinding to its driver: STOP_RUN and error_stop write their console bytes,
// close the open units and throw RunEnded; a failed statement throws its RunFailure, which
// main10's driver writes as a failure report (end_run_with_failure) and a companion command as
// one line. A floating-point trap is the one exception: its handler reports, closes the units
// and ends the process itself (fp_traps.hpp).
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/fixed_text.hpp"
#include "record_io/fp_traps.hpp"
#include "record_io/record_context.hpp"
#include "record_io/run_failure.hpp"
#include "record_io/statement_items.hpp"

namespace kest {

// Destination of WRITE_LIST for console records.
inline constexpr int console_unit = -1;

// Thrown by STOP_RUN and error_stop, after their records are written; the driver catches it and
// returns the status.
struct RunEnded {
  int exit_status;
};

// Connects the unit to the file (in the context's folder): an existing file for reading and
// writing, falling back to reading only, then writing only; a missing file is created empty.
void OPEN_UNIT(RecordContext& context, int unit, std::string_view file_name);
// Connects the unit to an existing file for reading only: nothing is created, and the first
// write fails. For the companion commands, which read a run folder without changing it. A
// missing file, or one that is not a plain file, is an OPEN failure.
void open_unit_existing(RecordContext& context, int unit, std::string_view file_name);
void CLOSE_UNIT(RecordContext& context, int unit);
// True when the unit's end-of-file flag is set or no unread byte is left in its file.
bool AT_END(RecordContext& context, int unit);

void READ_LIST(RecordContext& context, int unit, std::initializer_list<ReadItem> items);
// READ_LIST that also tells where each item's value stands in the file (spans has one entry
// per item), and then hands values to the tail items from what is left of the statement's
// last record only, never from a later record. Returns how many tail items got a value. With
// rest given, it receives what the statement's last record holds after the values it read.
std::int32_t read_list_with_spans(RecordContext& context, int unit, std::span<const ReadItem> items,
                                  std::span<ValueSpan> spans, std::span<const ReadItem> tail = {},
                                  std::string* rest = nullptr);
void READ_TEXT80(RecordContext& context, int unit, Line80& line);
// One list-directed write statement to a unit or to the console (console_unit).
void WRITE_LIST(RecordContext& context, int unit, std::initializer_list<WriteItem> items);
void WRITE_LIST(RecordContext& context, int unit, std::span<const WriteItem> items);
// The bytes that WRITE_LIST leaves in a file for the items (its records, each ended by CR LF),
// for a caller that keeps them instead of writing them.
std::string file_record_bytes(std::span<const WriteItem> items);

// Normal end: the stop line on the console, the units closed, exit status 0.
[[noreturn]] void STOP_RUN(RecordContext& context);
// End after an error report: the same console bytes as STOP_RUN, exit status 1.
[[noreturn]] void error_stop(RecordContext& context);

// Deletes every plain, writable, non-hidden file that the name (in the context's folder)
// matches ("*" and "?" allowed in its last part) and returns how many were deleted.
std::int32_t DELETE_FILES(const RecordContext& context, std::string_view name);

// The failure of an input or output statement: code such as "F6501", statement such as "READ",
// the file name as opened, and a one-line message. Throws its RunFailure.
[[noreturn]] void io_failure(const char* code, const char* statement, std::string_view file_name,
                             std::string_view message);

// main10's end after a failure: the report on standard error, the open units closed (their
// buffered records written), the console line ended. Returns the exit status, 1.
int end_run_with_failure(RecordContext& context, const RunFailure& failure);

}  // namespace kest

#pragma once
// List-directed (free-format) reading and the fixed-width 80-character read over the records
// of one input unit. Failures end the run through InputCursor::fail with their F-code.
#include <span>
#include <string>

#include "record_io/input_cursor.hpp"
#include "record_io/statement_items.hpp"

namespace kest {

// One list-directed read statement: hands values to the items in order, taking them from as
// many records as needed, and leaves the cursor at the start of the record after the last one
// it used. When spans is not empty (one entry per item) it receives where each item's value
// stands. Tail items then take values from what is left of the last record only; returns how
// many of them got a value. With rest given, it receives the bytes of the statement's last
// record that follow what the statement read (at most rest_bytes_kept of them), when every
// item got its value.
std::int32_t read_list_items(InputCursor& in, std::span<const ReadItem> items,
                             std::span<ValueSpan> spans = {}, std::span<const ReadItem> tail = {},
                             std::string* rest = nullptr);

// The bytes of a record's rest that a statement keeps: far more than any label of a record.
inline constexpr std::size_t rest_bytes_kept = 1024;

// One fixed-width read of a whole record into 80 characters (cut or filled with blanks).
void read_text80(InputCursor& in, Line80& line);

}  // namespace kest

#pragma once
// List-directed (free-format) reading and the fixed-width 80-character read over the records
// of one input unit. Failures end the run through InputCursor::fail with their F-code.
#include <span>

#include "record_io/input_cursor.hpp"
#include "record_io/statement_items.hpp"

namespace kest {

// One list-directed read statement: hands values to the items in order, taking them from as
// many records as needed, and leaves the cursor at the start of the record after the last one
// it used.
void read_list_items(InputCursor& in, std::span<const ReadItem> items);

// One fixed-width read of a whole record into 80 characters (cut or filled with blanks).
void read_text80(InputCursor& in, Line80& line);

}  // namespace kest

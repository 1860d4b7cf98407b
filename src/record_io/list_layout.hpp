#pragma once
// The layout of one list-directed write statement as records: each record starts with one
// blank, numbers are right-justified in fields of 11 (INTEGER) and 15 (REAL) columns with one
// separating blank between two numbers, texts are written unchanged, and an item that does
// not fit the 79 columns of room starts (or continues in) the next record.
#include <span>
#include <string_view>

#include "record_io/statement_items.hpp"

namespace kest {

inline constexpr int record_room = 79;

// Receives the records of one statement in order. Each record starts with its line-control
// blank and has no line end.
class RecordSink {
 public:
  virtual void record(std::string_view text) = 0;

 protected:
  ~RecordSink() = default;
};

void lay_out_records(std::span<const WriteItem> items, RecordSink& sink);

}  // namespace kest

#pragma once
// The conversion of one list-directed input value to the variable of one read item:
// INTEGER and 16-bit INTEGER (decimal or base#digits), REAL and double (the nearest double,
// then for a REAL the nearest float), and texts of fixed length.
#include <cstddef>
#include <string>
#include <string_view>

#include "record_io/statement_items.hpp"

namespace kest {

// The reader keeps at most this many characters of one value; a longer value is still read to
// its end, but only its first characters are handed over.
inline constexpr std::size_t value_chars_kept = 259;

// How many characters of a value a failure message shows; a longer value is cut and "..." follows.
inline constexpr std::size_t shown_value_chars = 40;

struct ValueText {
  // The value's characters; for a quoted value those between the quotes, a doubled quote made
  // single. At most value_chars_kept of them.
  std::string_view chars;
  bool quoted = false;
  // The value had more than value_chars_kept characters; chars holds the first ones.
  bool longer_than_kept = false;
};

struct ValueFailure {
  const char* code = nullptr;  // F-code of the failure report, such as "F6101"
  std::string message;         // what went wrong, with the value's bytes (cut when long)
};

// Converts the value for the item's type and stores it in the item's variable. Returns false
// with the failure's code and message when the value does not fit the type; the variable is
// then unchanged.
bool store_value(const ValueText& value, const ReadItem& item, ValueFailure& failure);

}  // namespace kest

#pragma once
// The items of one read or write statement. A read item names the variable that receives a
// value; a write item holds the value itself, taken when the item is handed over.
#include "engine/real_arithmetic.hpp"
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/fixed_text.hpp"

namespace kest {

struct ReadItem {
  enum class Type : std::uint8_t { INTEGER, integer16, REAL, double_precision, text };
  Type type;
  void* target;
  std::size_t length = 0;  // text items: the fixed length of the variable

  ReadItem(std::int32_t& v) : type(Type::INTEGER), target(&v) {}
  ReadItem(std::int16_t& v) : type(Type::integer16), target(&v) {}
  ReadItem(REAL& v) : type(Type::REAL), target(&v) {}
  ReadItem(double& v) : type(Type::double_precision), target(&v) {}
  template <std::size_t N>
  ReadItem(Text<N>& t) : type(Type::text), target(t.chars.data()), length(N) {}
};

// Where the value that an item received stands in its file: the byte offset of its first
// character and its length (a quoted text with its quotes). Length 0 when the item received no
// value (a null value, a slash, or a tail item beyond the record). `repeated` when a repeat
// r*value handed the same text to several items.
struct ValueSpan {
  std::int64_t offset = 0;
  std::int64_t length = 0;
  bool repeated = false;
  bool assigned() const { return length > 0; }
};

struct WriteItem {
  enum class Type : std::uint8_t { INTEGER, REAL, text };
  Type type;
  std::int32_t integer = 0;
  REAL real = 0.0f;
  std::string_view text;

  WriteItem(std::int32_t v) : type(Type::INTEGER), integer(v) {}
  WriteItem(REAL v) : type(Type::REAL), real(v) {}
  WriteItem(std::string_view t) : type(Type::text), text(t) {}
  WriteItem(const char* t) : type(Type::text), text(t) {}
  template <std::size_t N>
  WriteItem(const Text<N>& t) : type(Type::text), text(t.view()) {}
  // Values are written as REAL or INTEGER only; a double must be rounded to REAL by its writer.
  WriteItem(double) = delete;
  WriteItem(std::int64_t) = delete;
};

}  // namespace kest

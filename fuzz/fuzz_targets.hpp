#pragma once
// The fuzz targets of the record layer. Each takes one input of arbitrary bytes, runs part of the
// layer on it and aborts with a message on standard error when an invariant breaks. libFuzzer
// drives them in the fuzz build; the ordinary tests replay stored inputs through the same
// functions.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kest::fuzz {

// The list-directed reader and the 80-character read on arbitrary bytes. The first bytes of the
// input choose a cycle of read statements and their items (INTEGER, 16-bit INTEGER, REAL,
// double, text of length 1, or an 80-character text read); the rest is the file. The statements
// run in turn until one ends the run.
void list_reader_target(const std::uint8_t* data, std::size_t size);

// The number text writer against the reader: the first 4 bytes are a REAL, the next 4 an
// INTEGER. Their texts are checked against an independent rounding to 7 significant digits and
// against the decimal digits of the INTEGER, written as a record and read back.
void number_text_target(const std::uint8_t* data, std::size_t size);

struct Target {
  std::string_view name;
  void (*run)(const std::uint8_t* data, std::size_t size);
};

inline constexpr Target TARGETS[] = {
    {"list_reader", list_reader_target},
    {"number_text", number_text_target},
};

}  // namespace kest::fuzz

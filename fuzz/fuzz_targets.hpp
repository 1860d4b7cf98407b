#pragma once
// The fuzz targets. Each takes one input of arbitrary bytes, runs part of the system on it and
// aborts with a message on standard error when an invariant breaks. libFuzzer drives them in the
// fuzz build; the ordinary tests replay stored inputs through the same functions.
#include <cstddef>
#include "errors/command_error.hpp"
#include <cstdint>
#include <string_view>

namespace kest::fuzz {

// Once per process, before any target runs and before other threads start: the allocation hooks
// of RunAllocations, and OpenMP on one thread (main10's per-sample loops then run on the
// calling thread, which a run's allocations must stay on), its runtime started here rather than
// inside a run.
void prepare_process();

// The list-directed reader and the 80-character read on arbitrary bytes. The first bytes of the
// input choose a cycle of read statements and their items (INTEGER, 16-bit INTEGER, REAL,
// double, text of length 1, or an 80-character text read); the rest is the file. The statements
// run in turn until one ends the run.
void list_reader_target(const std::uint8_t* data, std::size_t size);

// The number text writer against the reader: the first 4 bytes are a REAL, the next 4 an
// INTEGER. Their texts are checked against an independent rounding to 7 significant digits and
// against the decimal digits of the INTEGER, written as a record and read back.
void number_text_target(const std::uint8_t* data, std::size_t size);

// A whole run of main10 in process, in a fresh temporary folder that is the current directory.
// The input holds VoigtFtn.txt, fsm.txt, qdqd.txt, FDftn.txt and disc-line.dat in this order
// (input_files.hpp); the six result files and an error report of an earlier run are there
// before. A stop, an error stop or a failure report (a floating-point trap's included) are
// normal ends; the invariants are those of how a run ends.
void main10_run_target(const std::uint8_t* data, std::size_t size);

// main10-plot's reading of a run folder: option bytes (scale, window), then the comparison file,
// continum.txt, fsm.txt, qdqd.txt and disc-line.dat. Either a figure's values or an CommandError of
// one printable line; no file changed or created.
void plot_reading_target(const std::uint8_t* data, std::size_t size);

// main10-import's FITS reader on arbitrary bytes as a file: a byte choosing --row and
// --error-row, the selection bytes, then the file. Either a CommandError of one printable line
// or samples main10 can take (imported_samples.hpp).
void import_fits_target(const std::uint8_t* data, std::size_t size);

// main10-import's text reader on arbitrary bytes: three bytes choosing the columns, the
// selection bytes, then the table. Invariants as import_fits.
void import_text_target(const std::uint8_t* data, std::size_t size);

// main10-fit's command line and its substitution of fitted values: the arguments (separated by
// NUL bytes), fsm.txt and the fitted values' bytes. Either one printable error line, or a
// checked request whose fitted values, written into fsm.txt, read back exactly and leave every
// other byte and value as it was.
void fit_request_target(const std::uint8_t* data, std::size_t size);

struct Target {
  std::string_view name;
  void (*run)(const std::uint8_t* data, std::size_t size);
};

inline constexpr Target TARGETS[] = {
    {"list_reader", list_reader_target},   {"number_text", number_text_target},
    {"main10_run", main10_run_target},     {"plot_reading", plot_reading_target},
    {"import_fits", import_fits_target},   {"import_text", import_text_target},
    {"fit_request", fit_request_target},
};

}  // namespace kest::fuzz

// Whole runs of main10 in process on mutated input folders.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "captured_output.hpp"
#include "commands/main10/main10.hpp"
#include "fp_trap_resume.hpp"
#include "fuzz_targets.hpp"
#include "input_files.hpp"
#include "invariants.hpp"
#include "memory_file.hpp"
#include "record_io/input_cursor.hpp"
#include "record_io/list_reader.hpp"
#include "record_io/record_io.hpp"
#include "run_allocations.hpp"
#include "run_files/capacity.hpp"
#include "run_files/fixed_files.hpp"
#include "scratch_folder.hpp"

namespace kest::fuzz {

namespace {

// The input files in the order the input holds them.
enum InputFile { VOIGT_LIMITS, COMPONENTS, OBSERVED_SCALE, SPECTRUM, DISC_LINE, INPUT_FILES };
constexpr const char* INPUT_NAMES[INPUT_FILES] = {voigt_limits_file.name, component_file.name,
                                                  observed_scale_file.name, spectrum_file.name,
                                                  disc_line_file.name};
// The result files in the order main10 writes them.
constexpr const char* RESULT_NAMES[] = {continuum_result.name,      model_result.name,
                                        comparison_result.name,     observed_scale_result.name,
                                        model_scale_result.name,    pixel_result.name};

// One execution stays in milliseconds: each applied Voigt or rotation-Gauss component costs a
// quadrature of some thousand nodes per sample, so the samples are capped at 32, and the
// disc-line table, read record by record, at 64 entries (a table's first and last entries and
// the look-up between them are all there is to reach).
constexpr std::int32_t MAX_SAMPLES = 32;
constexpr std::int32_t MAX_DISC_ENTRIES = 64;
// The record of FDftn.txt that holds N_sat has three INTEGERs; that of disc-line.dat, NDISC alone.
constexpr std::size_t SPECTRUM_COUNT_ITEMS = 3;
constexpr std::size_t DISC_COUNT_ITEMS = 1;

// What every result file and the error report hold before the run: a record main10 never
// writes (each of its records starts with a blank).
constexpr std::string_view EARLIER_RUN = "result of an earlier run\r\n";

constexpr std::string_view STOP_LINE = "Stop - Program terminated.\r\n";
// The first console record: the one error report of the earlier run deleted (INTEGER 1 in its
// field of 11, shown without the record's leading blank).
constexpr std::string_view ONE_REPORT_DELETED = "          1";

struct CountRecord {
  std::string bytes;                  // the file, its count made at most the cap
  std::optional<std::int32_t> count;  // the count main10 reads, when its record reads
};

// Reads the first record of a file as main10 does (`integers` INTEGER items, the count first).
// A count above `cap` but within main10's capacity has its text replaced by the cap's digits;
// a repeat "r*value" then gives the cap to every item, which changes nothing else (the other
// values have no effect). Anything else stays: a record that fails fails the run as it would
// anyway, and a count beyond the capacity stops the run before any entry is read.
CountRecord capped_count(std::string_view bytes, const char* name, std::size_t integers, std::int32_t cap) {
  CountRecord result{std::string(bytes), std::nullopt};
  const MemoryFile file(bytes);
  InputCursor cursor;
  cursor.attach(file.fd(), name);
  std::int32_t values[SPECTRUM_COUNT_ITEMS] = {};
  std::vector<ReadItem> items(values, values + integers);
  std::vector<ValueSpan> spans(integers);
  try {
    read_list_items(cursor, items, spans);
  } catch (const RunFailure&) {
    return result;
  }
  result.count = values[0];
  if (values[0] > cap && values[0] <= capacity && spans[0].assigned()) {
    result.bytes.replace(static_cast<std::size_t>(spans[0].offset), static_cast<std::size_t>(spans[0].length),
                         std::to_string(cap));
    result.count = cap;
  }
  return result;
}

struct RunOutcome {
  int exit_status = 1;
  bool trapped = false;
  std::string console;
  std::string errors;
};

RunOutcome run_main10_in_process() {
  RunOutcome outcome;
  const CapturedOutput console(STDOUT_FILENO);
  const CapturedOutput errors(STDERR_FILENO);
  {
    RunAllocations allocations;
    int exit_status = 1;
    // The context lives inside the run: after a trap its units are among the blocks the run left
    // over, freed below, and nothing outside the run refers to them.
    const auto run = [&] {
      RecordContext context("");
      exit_status = run_main10(context, resume_after_fp_trap);
    };
    if (!returned_without_fp_trap(run)) {
      // What the destructors skipped by the jump would have done; the handler has written the
      // report, closed the units and restored the environment of before, and main10 itself
      // would now end with exit status 1.
      allocations.free_left_over();
      outcome.trapped = true;
    }
    outcome.exit_status = exit_status;
  }
  outcome.console = console.bytes();
  outcome.errors = errors.bytes();
  return outcome;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The records of a file, each ended by CR LF; nothing when bytes are left after the last.
std::optional<std::vector<std::string_view>> records_of(std::string_view file) {
  std::vector<std::string_view> records;
  while (!file.empty()) {
    const std::size_t end = file.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    records.push_back(file.substr(0, end));
    file.remove_prefix(end + 2);
  }
  return records;
}

void check_console(const RunOutcome& run, bool failure_reported) {
  check(run.console.substr(0, ONE_REPORT_DELETED.size()) == ONE_REPORT_DELETED,
        "the console starts with the count of deleted error reports, 1", run.console);
  const std::string stop_end = "\r\n" + std::string(STOP_LINE) + "\r\n";
  if (failure_reported) {
    check(run.console.find(STOP_LINE) == std::string::npos, "a run that reports a failure shows no stop line",
          run.console);
    check(ends_with(run.console, "\r\n"), "after a failure report the console line is ended", run.console);
  } else {
    check(ends_with(run.console, stop_end) && run.console.find(STOP_LINE) == run.console.size() - stop_end.size() + 2,
          "a run that stops ends its console with the stop line and two line breaks, once", run.console);
  }
}

void check_result_files(const ScratchFolder& folder, const RunOutcome& run, std::optional<std::int32_t> N_sat) {
  std::vector<std::optional<std::string>> results;
  for (const char* name : RESULT_NAMES) results.push_back(folder.read(name));
  const auto untouched = [](const std::optional<std::string>& file) { return file && *file == EARLIER_RUN; };
  const auto first_untouched = std::find_if(results.begin(), results.end(), untouched);
  check(std::all_of(first_untouched, results.end(), untouched),
        "the result files are written in their order: after an untouched one, none is written", run.console);
  for (auto f = results.begin(); f != first_untouched; ++f) {
    check(f->has_value(), "a result file that is not untouched exists as a plain file", run.console);
  }
  if (run.exit_status != 0) return;

  check(first_untouched == results.end(), "a run that ends normally writes all six result files", run.console);
  check(N_sat.has_value(), "a run that ends normally has read N_sat", run.console);
  // Record 1 the count, then one record per sample read.
  const std::size_t expected_records = 1 + static_cast<std::size_t>(std::max<std::int32_t>(*N_sat, 0));
  std::optional<std::string_view> first_record;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const auto records = records_of(*results[i]);
    check(records && records->size() == expected_records,
          "each result file holds, as whole records, its count and one record per sample", *results[i]);
    if (!first_record) first_record = records->front();
    check(records->front() == *first_record, "every result file starts with the same count record", *results[i]);
  }
}

void check_error_report_file(const ScratchFolder& folder, const RunOutcome& run, bool failure_reported) {
  const std::optional<std::string> report = folder.read(error_report_file.name);
  check(!report || *report != EARLIER_RUN, "the error report of the earlier run is deleted at the start",
        run.console);
  if (run.exit_status == 1 && !failure_reported) {
    check(report.has_value() || run.console.find("TOO LONG DATA FILE N_sat=") != std::string::npos,
          "an error stop has written an error report or shown the too-long-data report", run.console);
  }
}

}  // namespace

void main10_run_target(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> files =
      split_files(std::string_view(reinterpret_cast<const char*>(data), size), INPUT_FILES);
  const ScratchFolder folder;
  std::optional<std::int32_t> N_sat;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i == SPECTRUM) {
      const CountRecord spectrum = capped_count(files[i], INPUT_NAMES[i], SPECTRUM_COUNT_ITEMS, MAX_SAMPLES);
      folder.write(INPUT_NAMES[i], spectrum.bytes);
      N_sat = spectrum.count;
    } else if (i == DISC_LINE) {
      folder.write(INPUT_NAMES[i], capped_count(files[i], INPUT_NAMES[i], DISC_COUNT_ITEMS, MAX_DISC_ENTRIES).bytes);
    } else {
      folder.write(INPUT_NAMES[i], files[i]);
    }
  }
  for (const char* name : RESULT_NAMES) folder.write(name, EARLIER_RUN);
  folder.write(error_report_file.name, EARLIER_RUN);

  const RunOutcome run = run_main10_in_process();

  check(run.exit_status == 0 || run.exit_status == 1, "the exit status is 0 or 1", run.console);
  const bool failure_reported = !run.errors.empty();
  if (failure_reported) {
    const std::string_view code =
        check_failure_report(run.errors,
                             {INPUT_NAMES[VOIGT_LIMITS], INPUT_NAMES[COMPONENTS], INPUT_NAMES[OBSERVED_SCALE],
                              INPUT_NAMES[SPECTRUM], INPUT_NAMES[DISC_LINE]},
                             {"READ"}, true);
    check(run.exit_status == 1, "a run that reports a failure ends with exit status 1", run.errors);
    check(!run.trapped || code[0] == 'M', "a trap reports a floating-point fault", run.errors);
  }
  check(!run.trapped || failure_reported, "a trap writes its report", run.console);
  check_console(run, failure_reported);
  check_result_files(folder, run, N_sat);
  check_error_report_file(folder, run, failure_reported);
}

}  // namespace kest::fuzz

// main10-fit's arguments, the warnings about the records and its substitution of fitted values
// into fsm.txt, on arbitrary bytes.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "commands/fit/fit_command.hpp"
#include "commands/fit/fit_options.hpp"
#include "errors/command_error.hpp"
#include "fit/fitted_fsm.hpp"
#include "fit/model_warnings.hpp"
#include "fit/parameter_set.hpp"
#include "commands/command_main.hpp"
#include "fuzz_targets.hpp"
#include "input_files.hpp"
#include "inputs/run_inputs.hpp"
#include "invariants.hpp"
#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"
#include "scratch_folder.hpp"

namespace kest::fuzz {

namespace {

// The input: the command line (arguments separated by NUL bytes), fsm.txt, and the bytes of the
// fitted values (eight a value, as doubles, taken in turn), each ended by FILE_SEPARATOR. The
// other input files are fixed: twelve samples around 6563 Å, limits that keep every Voigt record
// a Voigt record, and a small disc-line table for disc modes 1 and 2.
enum InputPart { ARGUMENTS, COMPONENTS, VALUES, INPUT_PARTS };
constexpr std::size_t MAX_ARGUMENTS = 24;
constexpr std::string_view VOIGT_LIMITS = "1\r\n0.0 100.0\r\n";
constexpr std::string_view OBSERVED_SCALE = "1.0\r\n0.0\r\n";
constexpr std::string_view DISC_LINE = "3\r\n6500.0 0.0\r\n6563.0 0.1\r\n6620.0 0.0\r\n";
constexpr std::string_view SPECTRUM =
    "12 0 0\r\n6557 1.0\r\n6558 0.99\r\n6559 0.97\r\n6560 0.9\r\n6561 0.8\r\n6562 0.6\r\n"
    "6563 0.5\r\n6564 0.6\r\n6565 0.8\r\n6566 0.9\r\n6567 0.97\r\n6568 1.0\r\n";

std::vector<std::string> arguments_of(std::string_view bytes) {
  std::vector<std::string> arguments;
  while (!bytes.empty() && arguments.size() < MAX_ARGUMENTS) {
    const std::size_t end = bytes.find('\0');
    arguments.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return arguments;
}

// The inputs of the folder, or nothing when the record layer refuses them.
bool read_inputs(RunInputs& inputs) {
  RecordContext context("");
  try {
    SpectrumReading reading;
    reading.uncertainties = true;  // as main10-fit reads
    inputs = read_run_inputs(context, reading);
  } catch (const RunFailure& failure) {
    check_one_printable_line(failure_line(failure), "a refused input file gives one printable line");
    return false;
  }
  return true;
}

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The substitution keeps every byte outside the fitted values' texts, and the file read back
// holds each fitted value, as the model reads it, in its place and every other value as before.
void check_substitution(const RunInputs& before, const fit::ParameterSet& set, const fit::PointValues& values,
                        std::string_view fsm, std::string_view fitted, const ScratchFolder& folder) {
  std::vector<ValueSpan> spans;
  for (const auto& p : set.free) spans.push_back(p.span);
  for (const auto& t : set.tied) spans.push_back(t.span);
  std::sort(spans.begin(), spans.end(), [](const ValueSpan& a, const ValueSpan& b) { return a.offset < b.offset; });
  std::size_t at_before = 0, at_after = 0;
  for (const ValueSpan& span : spans) {
    const auto kept = static_cast<std::size_t>(span.offset) - at_before;
    check(fsm.substr(at_before, kept) == fitted.substr(at_after, kept), "fsm-fit.txt keeps every other byte");
    at_before += kept + static_cast<std::size_t>(span.length);
    at_after += kept;
    const std::size_t text_end = fitted.find_first_of(" \t,/\r\n", at_after);
    at_after = text_end == std::string_view::npos ? fitted.size() : text_end;
  }
  check(fsm.substr(at_before) == fitted.substr(at_after), "fsm-fit.txt keeps every other byte");

  folder.write(component_file.name, fitted);
  RunInputs after;
  check(read_inputs(after), "fsm-fit.txt reads as fsm.txt did");
  check(after.texts.size() == before.texts.size(), "fsm-fit.txt holds as many records");
  for (std::size_t j = 0; j < set.free.size(); ++j) {
    check(same_bits(fit::value_in_inputs(after, set.free[j].name), values.free[j]),
          "a fitted value reads back exactly", set.free[j].name.text());
  }
  for (std::size_t t = 0; t < set.tied.size(); ++t) {
    check(same_bits(fit::value_in_inputs(after, set.tied[t].name), values.tied[t]),
          "a tied value reads back exactly", set.tied[t].name.text());
  }
  for (std::size_t k = 0; k < before.texts.size(); ++k) {
    for (std::size_t f = 0; f < component_fields; ++f) {
      check(before.texts[k].spans[f].assigned() == after.texts[k].spans[f].assigned(),
            "fsm-fit.txt's records hold the fields fsm.txt's hold");
    }
  }
}

}  // namespace

void fit_request_target(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> parts =
      split_files(std::string_view(reinterpret_cast<const char*>(data), size), INPUT_PARTS);
  if (parts.size() < INPUT_PARTS) return;

  fit::FitOptions options;
  try {
    options = fit::parse_fit_options(arguments_of(parts[ARGUMENTS]));
  } catch (const CommandError& error) {
    check_one_printable_line(message_line("main10-fit", error.what()), "a bad argument gives one printable line");
    return;
  }

  const ScratchFolder folder;
  folder.write(voigt_limits_file.name, VOIGT_LIMITS);
  folder.write(component_file.name, parts[COMPONENTS]);
  folder.write(observed_scale_file.name, OBSERVED_SCALE);
  folder.write(spectrum_file.name, SPECTRUM);
  folder.write(disc_line_file.name, DISC_LINE);
  RunInputs inputs;
  if (!read_inputs(inputs)) return;
  // What main10 applies otherwise than it reads: each warning one printable line naming its record.
  for (const fit::Warning& w : fit::record_warnings(record_texts_of(inputs.texts), inputs.limits)) {
    check(w.record > 0 && w.message.rfind("record " + std::to_string(w.record) + ": ", 0) == 0,
          "a record's warning names its record first");
    check_one_printable_line(message_line("main10-fit", "warning: " + w.message), "a warning is one printable line");
  }

  fit::ParameterSet set;
  try {
    set = fit::check_parameters(options.request, inputs);
  } catch (const CommandError& error) {
    check_one_printable_line(message_line("main10-fit", error.what()),
                             "a parameter that cannot be fitted gives one printable line");
    return;
  }
  check(!set.free.empty(), "a checked request has a free parameter");

  std::vector<double> x;
  for (std::size_t j = 0; j < set.free.size(); ++j) {
    double value = set.free[j].start;
    if (parts[VALUES].size() >= 8 * (j + 1)) std::memcpy(&value, parts[VALUES].data() + 8 * j, sizeof value);
    x.push_back(value);
  }
  fit::PointValues values;
  if (!fit::values_at(set, x, values)) return;  // a value fsm-fit.txt could not hold
  const std::string fitted = fit::fitted_fsm_text(parts[COMPONENTS], set, values);
  check_substitution(inputs, set, values, parts[COMPONENTS], fitted, folder);
}

}  // namespace kest::fuzz

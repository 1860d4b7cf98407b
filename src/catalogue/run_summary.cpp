/*
 * Builds the catalogue's summary of one run folder from the batch status, the fit report, the
 * spectrum's notes and the import log. read_run_summary reads the notes, counts the import
 * warnings, takes the report's numbers through take_report, and lets the status decide ok and
 * reason last. The report is walked by helpers that throw std::runtime_error starting with
 * fit-report.json for anything missing or of the wrong type. Report failures are caught and turn
 * the run into a failed one rather than stopping the catalogue.
 */
#include "catalogue/run_summary.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "inputs/spectrum_notes_reader.hpp"
#include "record_io/record_context.hpp"
#include "record_io/run_failure.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::catalogue {

namespace fs = std::filesystem;

namespace {

// Nothing when the path is not a regular file, even when the check itself fails; a file that
// exists but cannot be opened throws, so it is not taken for an absent one.
std::optional<std::string> read_if_there(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.filename().string() + ": cannot be read");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every report error starts with the report file's name, which read_run_summary relies on so that
// the name is not added twice.
[[noreturn]] void malformed(const std::string& what) {
  throw std::runtime_error(std::string(report_file_name) + ": " + what);
}

// A missing member is an error; an explicit null is a value the report leaves open and gives
// nothing.
std::optional<double> optional_number(const JsonValue& object, std::string_view name, std::string_view where) {
  const JsonValue* v = object.find(name);
  if (v == nullptr) malformed(std::string(where) + " has no \"" + std::string(name) + "\"");
  if (v->is_null()) return std::nullopt;
  if (!v->is_number()) malformed(std::string(where) + ": \"" + std::string(name) + "\" is not a number");
  return v->number();
}

// A missing list adds nothing. Each entry adds two values in order, its fitted value and its
// uncertainty: name 1.WIDTH gives 1.WIDTH and 1.WIDTH_sigma, each empty where the report says
// null.
void take_parameters(const JsonValue& report, std::string_view list, RunSummary& summary) {
  const JsonValue* parameters = report.find(list);
  if (parameters == nullptr) return;
  if (!parameters->is_array()) malformed("\"" + std::string(list) + "\" is not a list");
  for (const JsonValue& p : parameters->items()) {
    const JsonValue* name = p.find("name");
    if (name == nullptr || !name->is_string() || name->string().empty()) {
      malformed("a parameter of \"" + std::string(list) + "\" has no name");
    }
    const std::string where = "parameter " + name->string();
    summary.parameters.push_back({name->string(), optional_number(p, "fitted", where)});
    summary.parameters.push_back({name->string() + std::string(sigma_suffix), optional_number(p, "sigma", where)});
  }
}

// A JSON number that is a whole number a 64-bit integer holds.
std::optional<std::int64_t> whole_number(const std::optional<double>& v, std::string_view name) {
  if (!v) return std::nullopt;
  // 2^63: the first double beyond the int64 range.
  constexpr double int64_end = 9223372036854775808.0;
  // Fractions and values outside [-2^63, 2^63) are refused before the cast: 12.0 gives 12, and
  // 12.5 throws.
  if (*v != std::floor(*v) || *v < -int64_end || *v >= int64_end) {
    malformed("\"" + std::string(name) + "\" is not a whole number");
  }
  return static_cast<std::int64_t>(*v);
}

// Each component needs a record number from 0 to the int32 maximum. Every other numeric member
// becomes a quantity named record, dot, member: record 2 with equivalent_width 0.31 gives
// 2.equivalent_width = 0.31. Null members give an empty quantity, a string shape is kept apart,
// and other strings and booleans are passed over.
void take_components(const JsonValue& report, RunSummary& summary) {
  const JsonValue* components = report.find("components");
  if (components == nullptr) return;
  if (!components->is_array()) malformed("\"components\" is not a list");
  for (const JsonValue& c : components->items()) {
    if (!c.is_object()) malformed("a component is not an object");
    const std::optional<std::int64_t> record = whole_number(optional_number(c, "record", "a component"), "record");
    if (!record || *record < 0 || *record > std::numeric_limits<std::int32_t>::max()) {
      malformed("a component has no record number");
    }
    const std::string prefix = std::to_string(*record) + ".";
    for (const auto& [name, value] : c.members()) {
      if (name == "record") continue;
      if (name == "shape" && value.is_string()) {
        summary.shapes.push_back({static_cast<std::int32_t>(*record), value.string()});
      }
      // Quantities are the members that hold numbers; flags and codes are not.
      if (value.is_number()) summary.quantities.push_back({prefix + name, value.number()});
      if (value.is_null()) summary.quantities.push_back({prefix + name, std::nullopt});
    }
  }
}

}  // namespace

// Splits on newlines and drops a trailing carriage return. Lines without '=' are skipped, and the
// value is everything after the first '=', so it may hold '=' itself. A key given twice keeps its
// last value.
BatchStatus parse_batch_status(std::string_view text) {
  BatchStatus status;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "spectrum") status.spectrum = value;
    if (key == "status") status.status = value;
    if (key == "reason") status.reason = value;
  }
  return status;
}

// The fit statistics must be present, though they may be null. The warnings add to the count
// already in the summary, so import warnings counted earlier stay.
void take_report(const JsonValue& report, RunSummary& summary) {
  if (!report.is_object()) malformed("not a JSON object");
  summary.chi2 = optional_number(report, "chi2", "the report");
  summary.degrees_of_freedom =
      whole_number(optional_number(report, "degrees_of_freedom", "the report"), "degrees_of_freedom");
  summary.reduced_chi2 = optional_number(report, "reduced_chi2", "the report");
  take_parameters(report, "free_parameters", summary);
  take_parameters(report, "tied_parameters", summary);
  take_components(report, summary);
  if (const JsonValue* warnings = report.find("warnings"); warnings != nullptr && warnings->is_array()) {
    summary.warnings += static_cast<std::int64_t>(warnings->items().size());
  }
}

std::int64_t count_import_warnings(std::string_view log) {
  std::int64_t count = 0;
  while (!log.empty()) {
    const std::size_t end = log.find('\n');
    if (log.substr(0, end).starts_with(import_warning_prefix)) ++count;
    log = end == std::string_view::npos ? std::string_view() : log.substr(end + 1);
  }
  return count;
}

std::optional<RunSummary> read_run_summary(const fs::path& folder) {
  const std::optional<std::string> status_text = read_if_there(folder / status_file_name);
  const std::optional<std::string> report_text = read_if_there(folder / report_file_name);
  std::error_code error;
  const bool has_spectrum = fs::is_regular_file(folder / spectrum_file.name, error);
  if (!status_text && !report_text && !has_spectrum) return std::nullopt;

  RunSummary run;
  run.folder = folder.filename().string();
  // The spectrum's name is the folder's name unless the status file gives one.
  run.file = run.folder;
  if (has_spectrum) {
    RecordContext context(folder.string() + "/");
    try {
      run.notes = read_spectrum_notes(context);
    } catch (const RunFailure&) {
      // A spectrum that cannot be read has no notes; the import or the fit said why.
    }
  }
  // The import warnings are counted before the report is taken, so the copy made for the report
  // carries them.
  if (const std::optional<std::string> log = read_if_there(folder / import_log_name)) {
    run.warnings += count_import_warnings(*log);
  }

  std::optional<JsonValue> report;
  std::string report_problem;
  if (report_text) {
    try {
      report = parse_json(*report_text);
      // Taken into a copy, so that a report that fails half way leaves no value behind.
      RunSummary with_report = run;
      take_report(*report, with_report);
      run = std::move(with_report);
    } catch (const std::runtime_error& e) {
      report_problem = e.what();
      // Errors from take_report already start with the report's name; others, such as those of
      // parse_json, get it added.
      if (report_problem.rfind(report_file_name, 0) != 0) report_problem = std::string(report_file_name) + ": " + e.what();
    }
  }

  if (status_text) {
    const BatchStatus status = parse_batch_status(*status_text);
    if (!status.spectrum.empty()) run.file = status.spectrum;
    run.ok = status.status == "ok";
    run.reason = status.reason;
    // An unknown status leaves ok false and replaces the reason.
    if (status.status != "ok" && status.status != "failed") {
      run.reason = std::string(status_file_name) + ": unknown status '" + status.status + "'";
    }
    if (run.ok && !report_text) {
      run.ok = false;
      run.reason = std::string(report_file_name) + ": missing";
    }
  } else if (!report_text) {
    run.reason = "unfinished: no batch-status.txt nor fit-report.json";
  } else if (report_problem.empty()) {
    const JsonValue* converged = report->find("converged");
    run.ok = converged != nullptr && converged->boolean();
    if (!run.ok) {
      const JsonValue* why = report->find("stop_reason");
      run.reason = "the fit did not converge";
      if (why != nullptr && why->is_string()) run.reason += ": " + why->string();
    }
  }
  // Applied last, so a report that cannot be read overrides whatever the status file said.
  if (!report_problem.empty()) {
    run.ok = false;
    run.reason = report_problem;
  }
  // The reason is one line of the table.
  for (char& c : run.reason) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return run;
}

}  // namespace kest::catalogue

/*
 * Decides from a run folder's files whether main10's results may be drawn. ERROR.TXT is read back
 * as one collapsed line and marked went_on when its first record is a half-width solver's report.
 * check_last_run, called before reading, refuses a report that stopped the run and any empty
 * input. check_results_current, called after reading, compares the modification times of the
 * inputs and ERROR.TXT with the oldest result file. Every refusal goes through refuse_or_warn,
 * which throws without force and otherwise appends a warning line.
 */
#include "commands/plot/run_state.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "errors/command_error.hpp"
#include "outputs/error_report.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::plot {

namespace {

namespace fs = std::filesystem;

// main10 writes a report of one or two records; more than this is no report of main10's, and
// only its start is shown.
constexpr std::size_t report_bytes_read = 4096;

// Example: "  a<tab><tab>b <newline>" becomes "a b". Leading blanks are dropped while out is
// empty, each run of blanks becomes one blank, and a trailing blank is popped.
std::string collapsed(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool is_solver_report(const std::string& first_record) {
  // Both sides are collapsed, so a report that differs from the solver messages only in spacing
  // still matches.
  return first_record == collapsed(voigt_halfwidth_error) || first_record == collapsed(rotgauss_halfwidth_error);
}

std::optional<fs::file_time_type> modified(const std::string& name) {
  std::error_code error;
  // A missing path, a file that is not regular or an unreadable time all give nothing, so such
  // files drop out of the time comparisons.
  if (!fs::is_regular_file(name, error)) return std::nullopt;
  const fs::file_time_type time = fs::last_write_time(name, error);
  if (error) return std::nullopt;
  return time;
}

// "a", "a and b", "a, b and c".
std::string names_in_prose(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // For three names, i = 1 adds ", " and i = 2 adds " and ".
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// Without force the refusal's error; with force the warning's line.
void refuse_or_warn(bool force, Warnings& warnings, const std::string& refusal, const std::string& warning) {
  if (!force) throw input_error(refusal);
  warnings.push_back("warning: " + warning);
}

}  // namespace

std::optional<ErrorReport> read_error_report(const RecordContext& context) {
  const std::string name = context.path_of(error_report_file.name);
  std::error_code error;
  if (!fs::is_regular_file(name, error)) return std::nullopt;
  std::ifstream in(name, std::ios::binary);
  std::string bytes(report_bytes_read, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  // gcount shrinks the buffer to what was read, so a short file leaves no trailing zero bytes.
  bytes.resize(std::size_t(in.gcount()));
  ErrorReport report;
  report.text = collapsed(bytes);
  const std::size_t line_end = bytes.find('\n');
  // Only the first record decides went_on; with no newline, the whole text is that record.
  report.went_on = is_solver_report(collapsed(bytes.substr(0, line_end)));
  return report;
}

void check_last_run(const RecordContext& context, bool force, Warnings& warnings) {
  if (const std::optional<ErrorReport> report = read_error_report(context); report && !report->went_on) {
    const std::string stopped = context.path_of(error_report_file.name) + ": " +
                                (report->text.empty() ? "(an empty report)" : report->text) +
                                " (main10's last run stopped";
    refuse_or_warn(force, warnings, stopped + "; run it again after mending fsm.txt)",
                   stopped + "); drawing the results of an earlier run (--force)");
  }
  // disc-line.dat is left out here, since whether the run reads it is known only after fsm.txt is
  // read.
  for (const FixedFile f : {voigt_limits_file, component_file, observed_scale_file, spectrum_file}) {
    const std::string name = context.path_of(f.name);
    std::error_code error;
    if (fs::is_regular_file(name, error) && fs::file_size(name, error) == 0 && !error) {
      refuse_or_warn(force, warnings, name + ": the file is empty" + empty_input_hint,
                     name + ": the file is empty; drawing the results of an earlier run (--force)");
    }
  }
}

void check_results_current(const RecordContext& context, bool disc_line_read,
                           const std::vector<std::string>& result_files, bool force, Warnings& warnings) {
  std::optional<fs::file_time_type> results;
  for (const std::string& name : result_files) {
    const std::optional<fs::file_time_type> time = modified(name);
    // results ends as the oldest time among the result files that exist: times 10 and 8 give 8. If
    // none exists, every check below is skipped.
    if (time && (!results || *time < *results)) results = time;
  }
  if (!results) return;

  std::vector<std::string> newer;
  for (const FixedFile f : {voigt_limits_file, component_file, disc_line_file, observed_scale_file, spectrum_file}) {
    if (f.name == disc_line_file.name && !disc_line_read) continue;
    const std::string name = context.path_of(f.name);
    // Only a strictly later time counts; an input with the same time as the results is not newer.
    if (const auto time = modified(name); time && *time > *results) newer.push_back(name);
  }
  if (!newer.empty()) {
    const std::string changed =
        names_in_prose(newer) + (newer.size() == 1 ? " is" : " are") + " newer than main10's results";
    refuse_or_warn(force, warnings, changed + ": run main10 again", changed + "; drawn anyway (--force)");
  }

  const std::optional<ErrorReport> report = read_error_report(context);
  // A report that stopped the run was handled by check_last_run, so only a went_on report is
  // looked at here.
  if (!report || !report->went_on) return;
  const std::string name = context.path_of(error_report_file.name);
  if (const auto time = modified(name); time && *time > *results) {
    const std::string stopped = name + " is newer than main10's results: main10's last run stopped before writing them";
    refuse_or_warn(force, warnings, stopped + " (see what it showed on standard error); run it again",
                   stopped + "; drawing the results of an earlier run (--force)");
    // Returning here keeps the newer report from also being shown as the ordinary solver warning
    // below.
    return;
  }
  warnings.push_back("warning: " + name + ": " + report->text +
                     " (a half-width solver's report; main10's run went on and its model does not depend on it)");
}

}  // namespace kest::plot

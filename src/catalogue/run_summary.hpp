#pragma once
// What the catalogue takes from one run folder: the batch's status file (batch-status.txt: the
// spectrum, ok or failed, the reason), the fit's report (fit-report.json: chi^2, the free and tied
// parameters with their uncertainties, the components' quantities, the warnings), the notes of
// FDftn.txt (OBJECT, BUNIT) and the import's warnings (import.log). Generic over the report: any
// parameter it lists and any number a component holds becomes a value.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/json_value.hpp"
#include "run_files/spectrum_notes.hpp"

namespace kest::catalogue {

// The files of a run folder that the batch writes beside those of the commands it runs.
inline constexpr const char* status_file_name = "batch-status.txt";
inline constexpr const char* import_log_name = "import.log";
inline constexpr const char* fit_log_name = "fit.log";
inline constexpr const char* report_file_name = "fit-report.json";
// A line of import.log that is a warning.
inline constexpr std::string_view import_warning_prefix = "main10-import: warning:";
// The name of an uncertainty: its value's name and this.
inline constexpr std::string_view sigma_suffix = "_sigma";

struct NamedValue {
  std::string name;             // "1.WIDTH", "1.WIDTH_sigma", "C0", "2.equivalent_width"
  std::optional<double> value;  // nothing where the report says null
};

struct RecordShape {
  std::int32_t record = 0;
  std::string shape;  // as the report gives it: the shape as applied
};

struct RunSummary {
  std::string folder;  // the run folder's name
  std::string file;    // the spectrum as the batch lists it; the folder's name without a status
  SpectrumNotes notes;
  bool ok = false;
  std::string reason;  // why it failed; empty when ok
  std::optional<double> chi2, reduced_chi2;
  std::optional<std::int64_t> degrees_of_freedom;
  std::vector<NamedValue> parameters;  // each parameter, then its uncertainty
  std::vector<NamedValue> quantities;  // "N.quantity" of the report's components, in its order
  std::vector<RecordShape> shapes;
  std::int64_t warnings = 0;
};

// batch-status.txt: "key=value" lines; spectrum, status (ok or failed) and reason are read,
// other keys passed over.
struct BatchStatus {
  std::string spectrum, status, reason;
};
BatchStatus parse_batch_status(std::string_view text);

// Takes the report's numbers into the summary. Throws std::runtime_error naming what is missing
// or of the wrong type.
void take_report(const JsonValue& report, RunSummary& summary);

// The number of warning lines in an import log.
std::int64_t count_import_warnings(std::string_view log);

// The summary of a run folder; nothing when the folder holds none of batch-status.txt,
// fit-report.json and FDftn.txt (no run folder). The status: that of batch-status.txt; without
// it, ok for a converged fit and failed for one that did not converge or did not end. A report
// that cannot be read makes the run failed, with the reason.
std::optional<RunSummary> read_run_summary(const std::filesystem::path& folder);

}  // namespace kest::catalogue

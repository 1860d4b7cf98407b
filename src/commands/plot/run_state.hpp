#pragma once
// What a run folder's files say about main10's last run, and whether its results are the ones
// to draw: main10 deletes ERROR.TXT when it starts and writes its results when it ends, so an
// ERROR.TXT that stopped the run, an input file left empty (main10 creates a missing one empty)
// or an input changed after the results were written means the results are not those of the
// inputs as they stand.
#include <optional>
#include <string>
#include <vector>

#include "record_io/record_context.hpp"

namespace kest::plot {

// Follows the message of an empty input file.
inline const std::string empty_input_hint =
    ": main10 creates a missing input file empty and then stops; put the run's own file here, or "
    "write a starting folder with main10-import SPECTRUM --init";

// ERROR.TXT as one line: its records with their runs of blanks collapsed to one blank, joined
// by one blank. went_on: the report of a half-width solver that gave up, after which the run
// goes on and the model does not depend on it.
struct ErrorReport {
  std::string text;
  bool went_on = false;
};

// The report in the context's folder, or nothing when there is no ERROR.TXT file.
std::optional<ErrorReport> read_error_report(const RecordContext& context);

// Lines of the warnings to show when a picture is drawn.
using Warnings = std::vector<std::string>;

// Before anything is read: refuses (an input error) when ERROR.TXT holds a report that stopped
// the run or when an input file of every run (VoigtFtn.txt, fsm.txt, qdqd.txt, FDftn.txt) is
// empty; with force each becomes a warning instead.
void check_last_run(const RecordContext& context, bool force, Warnings& warnings);

// After the files are read: refuses when an input file of the run (with disc-line.dat when the
// disc mode reads it) or a solver's ERROR.TXT was changed after the oldest of the result files
// read (named as opened), naming them; with force a warning instead. A solver's report that
// the run went on after is a warning in any case.
void check_results_current(const RecordContext& context, bool disc_line_read,
                           const std::vector<std::string>& result_files, bool force, Warnings& warnings);

}  // namespace kest::plot

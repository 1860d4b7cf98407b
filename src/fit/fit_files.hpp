#pragma once
// The files of a fit in the run folder: what it reads besides main10's inputs, and what it
// writes, each only when the fit has ended: written to a temporary file in the same folder,
// then renamed over the old one, so that no half-written file is ever left behind.
#include <string>
#include <utility>
#include <vector>

#include "run_files/fixed_files.hpp"

namespace kest::fit {

inline constexpr const char* FITTED_FSM_FILE = KEST_FOLDER "fsm-fit.txt";
inline constexpr const char* REPORT_TEXT_FILE = KEST_FOLDER "fit-report.txt";
inline constexpr const char* REPORT_JSON_FILE = KEST_FOLDER "fit-report.json";

// The bytes of a file; throws FitInputError naming it when it cannot be read.
std::string READ_WHOLE_FILE(const std::string& name);

// Writes every (name, bytes) pair: all to temporary files first, then each renamed to its
// name. Throws FitFailure naming the file when one cannot be written; the temporary files are
// removed then. (Only a rename that fails, which takes a folder changed under the fit, leaves
// the files renamed before it in place.)
void WRITE_FILES(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace kest::fit

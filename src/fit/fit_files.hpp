#pragma once
// The files a fit writes in the run folder, each only when the fit has ended (written whole,
// then put in place: files/pending_file.hpp).
namespace kest::fit {

inline constexpr const char* fitted_fsm_file = "fsm-fit.txt";
inline constexpr const char* report_text_file = "fit-report.txt";
inline constexpr const char* report_json_file = "fit-report.json";
// --update: fsm.txt as it was before the fit.
inline constexpr const char* fsm_before_fit_file = "fsm-before-fit.txt";

}  // namespace kest::fit

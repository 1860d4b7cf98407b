#pragma once
// The figure of the fitted model, drawn by main10-plot when it is installed beside main10-fit:
// main10 runs once on the fitted values in the folder fit-figure of the run folder (main10's
// input files copied there, fsm-fit.txt as fsm.txt, main10's console in main10-console.txt),
// and main10-plot draws the figure there.
#include <optional>
#include <string>

namespace kest::fit {

inline constexpr const char* FIGURE_FOLDER = "fit-figure";

struct FigureTools {
  std::string main10, plot;  // paths of the programs
};

// main10 and main10-plot beside the running program; nothing, with the reason in why_not, when
// either is missing or the run folder is fixed at build time (main10 would not read the copy).
std::optional<FigureTools> FIGURE_TOOLS(std::string& why_not);

// Throws FitFailure naming the step that failed.
void DRAW_FIGURE(const FigureTools& tools, const std::string& fitted_fsm);

}  // namespace kest::fit

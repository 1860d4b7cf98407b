#pragma once
// A run as the module main10 hands it to the engine: the inputs main10 would read from the run
// folder that Run.to_folder writes, together with the texts of that folder.
#include <vector>

#include "python/run_texts.hpp"

namespace kest::python {

struct RunValues {
  RunInputs inputs;
  std::vector<bool> uncertainty_given;  // per sample: its record carries an uncertainty
  RunTexts texts;
};

// What a run is completed for: the synthesis needs its inputs only; a fit, which finds its
// values where fsm.txt holds them, and a folder to write need the texts too.
enum class WithTexts : bool { no, yes };

// Completes a run whose inputs hold their values (limits, header, observed scale, spectrum X, Y,
// SIGMA and notes, the component texts' values, held fields and labels): counts the records and
// the samples with an uncertainty, resolves the components as main10 would, and with the texts
// writes them and points the spans of the inputs into fsm.txt's text.
void complete_run_values(RunValues& run, WithTexts texts);

}  // namespace kest::python

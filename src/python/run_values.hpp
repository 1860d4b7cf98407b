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

// Completes a run whose inputs hold their values (limits, header, observed scale, spectrum X, Y,
// SIGMA and notes, the component texts' values, held fields and labels): counts the records and
// the samples with an uncertainty, writes the texts, points the spans of the inputs into fsm.txt's
// text, and resolves the components as main10 would.
void complete_run_values(RunValues& run);

}  // namespace kest::python

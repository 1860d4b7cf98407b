#pragma once
// The calibration of a starting run folder: the observed level that becomes model flux 1 and the
// continuum of fsm.txt, flat at 1 or fitted to the spectrum (--continuum), with what the import
// says about the fit on standard error.
#include <optional>
#include <string>
#include <vector>

#include "commands/import/import_options.hpp"
#include "inputs/spectra/sample_selection.hpp"
#include "outputs/run_folder/continuum_level.hpp"
#include "outputs/run_folder/run_folder_texts.hpp"

namespace kest::import_command {

struct StartingCalibration {
  run_folder::ContinuumLevel level;
  run_folder::StartingContinuum continuum;
  // Lines for standard error (without the program's name): the fit, then a warning when fsm.txt's
  // coefficients hold the fit less closely than a tenth of its scatter. Empty without a fit.
  std::vector<std::string> report;
};

// Without a choice: the level of continuum_level and a flat continuum at 1. With one: the
// continuum fitted as chosen, model flux 1 at its value in the middle of the spectrum (or the
// fallback of fitted_continuum_level), and the fit over that level as fsm.txt's C0..C3. Throws
// CommandError (input) when the samples cannot give the fit asked for.
StartingCalibration starting_calibration(const std::optional<ContinuumChoice>& choice,
                                         const spectra::ImportedSamples& samples);

}  // namespace kest::import_command

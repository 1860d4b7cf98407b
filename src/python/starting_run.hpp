#pragma once
// A starting run around imported samples, as main10-import --init makes its run folder: the
// reference wavelengths at the first and the last sample (pixels 1 and the sample count), model
// flux 1 at the observed continuum level and 0 at 0 (outputs/run_folder/run_folder_texts.hpp),
// a flat continuum at 1, the starting Voigt limits, no disc line and no component.
#include <string>

#include "inputs/spectra/sample_selection.hpp"
#include "python/run_values.hpp"

namespace kest::python {

// At least two samples whose first and last wavelengths differ as REAL values; throws
// CommandError (input) otherwise.
RunValues starting_run(const spectra::ImportedSamples& samples, const std::string& title, const SpectrumNotes& notes);

}  // namespace kest::python

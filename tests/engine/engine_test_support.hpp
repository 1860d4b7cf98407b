#pragma once
// Comparing an in-process model with main10's result files: the records main10 writes for
// REAL values, and reading a run folder's inputs in process.
#include <span>
#include <string>

#include "inputs/run_inputs.hpp"
#include "support/whole_run.hpp"

namespace kest::testing {

// The bytes of a result file of one REAL per sample (continum.txt, ViderOut.txt): the count
// record, then each value as main10 writes it.
std::string one_real_per_sample(std::span<const float> values);

// A component record of the given fields, rest wavelength 5000, not yet prepared.
ComponentRecord component_record(const char* kind, const char* shape, float width, float width2,
                                 float tau, float ampl = 0.0f, float ampl0 = 0.0f);

// The component the run applies for a record read with every field given: prepared, counted as
// record 1 and settled (unless refused), as the run's sequence makes it.
Component applied_component(const ComponentRecord& read, VoigtLimits limits = {0.1f, 10.0f});

// Reads the run folder's inputs in process, as a companion command does.
RunInputs read_inputs_of(const RunFolder& folder, const SpectrumReading& reading = {});

}  // namespace kest::testing

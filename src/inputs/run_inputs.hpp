#pragma once
// Every input file of a run folder, read for a companion command: each file opened for reading
// only, in main10's order, with the component records resolved as main10 would apply them.
#include <vector>

#include "engine/synthesis.hpp"
#include "inputs/component_records.hpp"
#include "inputs/input_files.hpp"

namespace kest {

struct RunInputs {
  VoigtLimits limits;
  FsmHeader header;
  ObservedScale observed;
  Spectrum spectrum;
  std::vector<ComponentText> texts;  // the component records as fsm.txt writes them
  ResolvedComponents components;     // the records main10 applies

  // The model's inputs: the samples' wavelengths, the continuum, the disc line and the
  // resolved records.
  ModelInputs model_inputs() const;
};

// Reads VoigtFtn.txt, fsm.txt (with disc-line.dat), qdqd.txt and FDftn.txt of the context's
// folder. A failure of the record layer is thrown as its RunFailure; a spectrum longer than
// capacity is one too.
RunInputs read_run_inputs(RecordContext& context, const SpectrumReading& reading = {});

}  // namespace kest

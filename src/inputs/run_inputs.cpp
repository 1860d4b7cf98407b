#include "inputs/run_inputs.hpp"

#include <string>

#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

ModelInputs RunInputs::model_inputs() const {
  ModelInputs in;
  in.X = spectrum.X;
  in.continuum = header.continuum;
  in.limits = limits;
  in.disc = header.disc;
  in.components.reserve(components.applied.size());
  for (const ResolvedComponent& c : components.applied) in.components.push_back(c.settled);
  return in;
}

RunInputs READ_RUN_INPUTS(const SpectrumReading& reading) {
  RunInputs in;
  in.limits = READ_VOIGT_LIMITS(FileAccess::READ_ONLY);
  in.header = READ_FSM_HEADER(FileAccess::READ_ONLY);
  in.texts = READ_COMPONENT_TEXTS();
  CLOSE_UNIT(COMPONENT_FILE.unit);
  in.components = RESOLVE_COMPONENTS(in.texts, in.limits);
  in.observed = READ_OBSERVED_SCALE(FileAccess::READ_ONLY);
  in.spectrum = READ_SPECTRUM(FileAccess::READ_ONLY, reading);
  if (in.spectrum.too_long()) {
    CLOSE_UNIT(SPECTRUM_FILE.unit);
    IO_FAILURE("F6100", "READ", SPECTRUM_FILE.name,
               "N_sat=" + std::to_string(in.spectrum.N_sat) + " is more than the " +
                   std::to_string(CAPACITY) + " samples main10 takes");
  }
  return in;
}

}  // namespace kest

/*
 * Reads a whole run folder for a companion command, in main10's order, and assembles the model's
 * inputs from what it read.
 */
#include "inputs/run_inputs.hpp"

#include <string>

#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

ModelInputs RunInputs::model_inputs() const {
  ModelInputs in;
  in.X = spectrum.X;
  in.continuum = header.continuum;
  in.disc = header.disc;
  // The model takes the resolved records, not the texts.
  in.components = components.applied;
  return in;
}

RunInputs read_run_inputs(RecordContext& context, const SpectrumReading& reading) {
  RunInputs in;
  in.limits = read_voigt_limits(context, FileAccess::read_only);
  in.header = read_fsm_header(context, FileAccess::read_only);
  in.texts = read_component_texts(context);
  // read_fsm_header leaves fsm.txt open for the component records, so it is closed only once they
  // are read.
  CLOSE_UNIT(context, component_file.unit);
  // Resolution uses the Voigt limits, so they are read first.
  in.components = resolve_components(record_texts_of(in.texts), in.limits);
  in.observed = read_observed_scale(context, FileAccess::read_only);
  in.spectrum = read_spectrum(context, FileAccess::read_only, reading);
  if (in.spectrum.too_long()) {
    // read_spectrum leaves FDftn.txt open when the count is too long, so it is closed here before
    // the failure.
    CLOSE_UNIT(context, spectrum_file.unit);
    io_failure("F6100", "READ", context.path_of(spectrum_file.name),
               "N_sat=" + std::to_string(in.spectrum.N_sat) + " is more than the " + std::to_string(capacity) +
                   " samples main10 takes");
  }
  return in;
}

}  // namespace kest

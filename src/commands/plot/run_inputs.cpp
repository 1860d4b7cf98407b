/*
 * Reads fsm.txt and qdqd.txt of the current folder into PlotInputs. It takes the centre of each
 * component main10 applies, as a float and with no label. It also takes the reference values
 * FREF2, QREF2 and QPERF, formed from the fsm.txt header and qdqd.txt. Both files must exist
 * first, and any failure inside run_record_reads becomes an InputError naming the file.
 */
#include "commands/plot/run_inputs.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "inputs/component_records.hpp"
#include "inputs/input_files.hpp"
#include "inputs/result_files/input_error.hpp"
#include "inputs/result_files/record_reads.hpp"
#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::plot {

namespace {

void throw_on_failure(const std::optional<RecordFailure>& failure) {
  // The message joins the failing file's name and the read's own message.
  if (failure) throw InputError(failure->file + ": " + failure->message);
}

}  // namespace

PlotInputs read_plot_inputs() {
  require_input_file(COMPONENT_FILE.name);
  require_input_file(OBSERVED_SCALE_FILE.name);

  PlotInputs inputs{};
  throw_on_failure(run_record_reads([&] {
    const FsmHeader header = READ_FSM_HEADER(FileAccess::READ_ONLY);
    const std::vector<ComponentText> texts = READ_COMPONENT_TEXTS();
    CLOSE_UNIT(COMPONENT_FILE.unit);
    // The line centre does not depend on the Voigt limits: no need of VoigtFtn.txt.
    for (const ResolvedComponent& c : RESOLVE_COMPONENTS(texts, VoigtLimits{}).applied) {
      const float centre = LINE_CENTRE(c.settled);
      // main10 ends with an overflow there; a figure has no place for the mark.
      if (!std::isfinite(centre)) {
        throw InputError(std::string(COMPONENT_FILE.name) + ": LINE " + std::to_string(c.NLINE) +
                         ": the centre SHIFT + WAVE0 lies beyond the largest REAL (main10 cannot run)");
      }
      inputs.marks.push_back({c.NLINE, centre});
    }
    const FluxScales scales = FLUX_SCALES(header.flux, READ_OBSERVED_SCALE(FileAccess::READ_ONLY));
    // A non-finite QPERF is reported against fsm.txt, the file that holds FREF1 and FREF2.
    if (!std::isfinite(scales.QPERF)) {
      throw InputError(std::string(COMPONENT_FILE.name) +
                       ": the reference fluxes FREF1 and FREF2 are equal (main10 cannot run)");
    }
    inputs.FREF2 = scales.FREF2;
    inputs.QREF2 = scales.QREF2;
    inputs.QPERF = scales.QPERF;
  }));
  return inputs;
}

}  // namespace kest::plot

#include "commands/plot/plot_inputs.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "errors/command_error.hpp"
#include "inputs/component_records.hpp"
#include "inputs/input_files.hpp"
#include "inputs/result_files/record_reads.hpp"
#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::plot {

namespace {

void throw_on_failure(const std::optional<RecordFailure>& failure) {
  if (failure) throw input_error(failure->file + ": " + failure->message);
}

}  // namespace

PlotInputs read_plot_inputs(RecordContext& context) {
  const std::string fsm = require_input_file(context, component_file.name);
  require_input_file(context, observed_scale_file.name);

  PlotInputs inputs{};
  throw_on_failure(run_record_reads(context, [&] {
    const FsmHeader header = read_fsm_header(context, FileAccess::read_only);
    const std::vector<ComponentText> texts = read_component_texts(context);
    CLOSE_UNIT(context, component_file.unit);
    // The line centre does not depend on the Voigt limits: no need of VoigtFtn.txt.
    for (const Component& c : resolve_components(record_texts_of(texts), VoigtLimits{}).applied) {
      const REAL centre = line_centre(c.settled);
      // main10 ends with an overflow there; a figure has no place for the mark.
      if (!std::isfinite(centre)) {
        throw input_error(fsm + ": LINE " + std::to_string(c.NLINE) +
                          ": the centre SHIFT + WAVE0 lies beyond the largest REAL (main10 cannot run)");
      }
      inputs.marks.push_back({c.NLINE, centre});
    }
    const FluxScales scales = flux_scales(header.flux, read_observed_scale(context, FileAccess::read_only));
    if (!std::isfinite(scales.QPERF)) {
      throw input_error(fsm + ": the reference fluxes FREF1 and FREF2 are equal (main10 cannot run)");
    }
    inputs.FREF2 = scales.FREF2;
    inputs.QREF2 = scales.QREF2;
    inputs.QPERF = scales.QPERF;
  }));
  return inputs;
}

}  // namespace kest::plot

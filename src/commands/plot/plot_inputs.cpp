/*
 * Gathers what the figure needs from a run folder's input files. It first checks that fsm.txt,
 * qdqd.txt and FDftn.txt are present. Then, inside one run_record_reads call, it reads the fsm.txt
 * header and component texts, turns every applied component into a mark with its centre and label,
 * forms the flux scales from the header and qdqd.txt, and reads the spectrum with its
 * uncertainties. A failure reported by run_record_reads becomes an input error naming its file,
 * and values main10 cannot run with are refused during the reads.
 */
#include "commands/plot/plot_inputs.hpp"

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "commands/plot/run_state.hpp"
#include "errors/command_error.hpp"
#include "inputs/component_records.hpp"
#include "inputs/result_files/record_reads.hpp"
#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::plot {

namespace {

void throw_on_failure(const std::optional<RecordFailure>& failure) {
  if (!failure) return;
  // A file main10 created empty fails at its first read: say so, as for the files checked first.
  std::error_code error;
  // An error from either filesystem call leaves the file counted as not empty, so the read's own
  // message is shown instead.
  if (std::filesystem::is_regular_file(failure->file, error) && std::filesystem::file_size(failure->file, error) == 0 &&
      !error) {
    throw input_error(failure->file + ": the file is empty" + empty_input_hint);
  }
  throw input_error(failure->file + ": " + failure->message);
}

std::string label_of(const std::vector<ComponentText>& texts, std::int32_t NLINE) {
  // Records count from 1 in file order.
  if (NLINE < 1 || static_cast<std::size_t>(NLINE) > texts.size()) return "";
  return texts[static_cast<std::size_t>(NLINE) - 1].label;
}

}  // namespace

PlotInputs read_plot_inputs(RecordContext& context) {
  // The fsm.txt and qdqd.txt paths are kept to name the file in the errors below; FDftn.txt only
  // has to be present.
  const std::string fsm = require_input_file(context, component_file.name, "", empty_input_hint);
  const std::string qdqd = require_input_file(context, observed_scale_file.name, "", empty_input_hint);
  require_input_file(context, spectrum_file.name, "", empty_input_hint);

  PlotInputs inputs{};
  throw_on_failure(run_record_reads(context, [&] {
    const FsmHeader header = read_fsm_header(context, FileAccess::read_only);
    inputs.run_title = header.title;
    inputs.disc_line_read = header.disc.before_components() || header.disc.after_components();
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
      inputs.marks.push_back({c.NLINE, centre, label_of(texts, c.NLINE)});
    }
    const FluxScales scales = flux_scales(header.flux, read_observed_scale(context, FileAccess::read_only));
    // QPERF is checked against fsm.txt and FPERQ against qdqd.txt, so each refusal names the file
    // whose two values are equal.
    if (!std::isfinite(scales.QPERF)) {
      throw input_error(fsm + ": the reference fluxes FREF1 and FREF2 are equal (main10 cannot run)");
    }
    if (!std::isfinite(scales.FPERQ)) {
      throw input_error(qdqd + ": the observed values QREF1 and QREF2 are equal (main10 cannot run)");
    }
    inputs.FREF2 = scales.FREF2;
    inputs.QREF2 = scales.QREF2;
    inputs.QPERF = scales.QPERF;
    inputs.FPERQ = scales.FPERQ;
    SpectrumReading reading;
    reading.uncertainties = true;
    inputs.spectrum = read_spectrum(context, FileAccess::read_only, reading);
    if (inputs.spectrum.too_long()) CLOSE_UNIT(context, spectrum_file.unit);
  }));
  return inputs;
}

}  // namespace kest::plot

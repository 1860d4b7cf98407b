#pragma once
// What the figure takes from a run's input files: the centre and label of every component that
// main10 applies, the calibration that carries model flux to the observed scale, the run's
// title, and the observed spectrum with its notes and uncertainties.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/real_arithmetic.hpp"
#include "inputs/input_files.hpp"
#include "record_io/record_context.hpp"

namespace kest::plot {

// A component main10 applies and shows as "LINE n": its LINE number, its centre
// SHIFT + WAVE0 formed as a REAL, and its record's label (ComponentText::label, may be empty).
struct ComponentMark {
  std::int32_t line;
  REAL centre;
  std::string label;
};

struct PlotInputs {
  std::vector<ComponentMark> marks;
  REAL FREF2, QREF2, QPERF, FPERQ;
  std::string run_title;        // the first line of fsm.txt
  bool disc_line_read = false;  // disc mode "1" or "2": disc-line.dat is an input of the run
  // FDftn.txt with its notes and the uncertainties its sample records give (a spectrum longer
  // than main10 takes holds no sample).
  Spectrum spectrum;
};

// Reads fsm.txt (with disc-line.dat for disc modes "1" and "2"), qdqd.txt and FDftn.txt of the
// context's folder. Throws an input error naming the file when one is missing, empty or cannot
// be read, or holds values main10 cannot run with (equal reference fluxes or observed values, a
// line centre beyond the largest REAL); creates and changes nothing.
PlotInputs read_plot_inputs(RecordContext& context);

}  // namespace kest::plot

#pragma once
// What the figure takes from a run's input files: the centre of every component that main10
// applies, and the calibration that carries model flux to the observed scale.
#include <cstdint>
#include <vector>

#include "engine/real_arithmetic.hpp"
#include "record_io/record_context.hpp"

namespace kest::plot {

// A component main10 applies and shows as "LINE n": its LINE number and its centre
// SHIFT + WAVE0, formed as a REAL.
struct ComponentMark {
  std::int32_t line;
  REAL centre;
};

struct PlotInputs {
  std::vector<ComponentMark> marks;
  REAL FREF2, QREF2, QPERF;
};

// Reads fsm.txt (with disc-line.dat for disc modes "1" and "2") and qdqd.txt of the context's
// folder. Throws an input error naming the file when one is missing or cannot be read, or holds
// values main10 cannot run with (equal reference fluxes, a line centre beyond the largest
// REAL); creates and changes nothing.
PlotInputs read_plot_inputs(RecordContext& context);

}  // namespace kest::plot

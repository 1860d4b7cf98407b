#pragma once
// The samples a fit compares with the model: those inside the windows (every sample when there
// is none), each observation carried to the model flux scale as RDF1.txt's third column, and its
// weight: 1/(sigma |FPERQ|) when FDftn.txt gives the 1-sigma uncertainty sigma as a third value
// of every sample record, 1 when no record gives one.
#include <cstddef>
#include "errors/command_error.hpp"
#include <span>
#include <vector>

#include "engine/scales.hpp"
#include "fit/parameter_names.hpp"
#include "inputs/run_inputs.hpp"

namespace kest::fit {

struct Observations {
  std::vector<std::size_t> used;  // indices of the samples used, in file order
  std::vector<REAL> YF;           // per sample used: the observation on the model flux scale
  std::vector<double> weight;     // per sample used: 1/(sigma |FPERQ|), or 1
  bool weighted = false;          // the weights come from the uncertainties
  FluxScales scales;

  // (MODEL - YF) rounded to REAL, as RDF1.txt's fourth column, times the weight, for every
  // sample used.
  void residuals(std::span<const REAL> MODEL, std::span<double> r) const;
};

// Checks and selects the samples: throws CommandError when the uncertainties are given on some
// sample records only, or one is zero, negative or not finite (naming FDftn.txt and the sample),
// when the flux scales divide by zero, when a window holds no sample, or when fewer samples are
// used than there are free parameters.
Observations select_observations(const RunInputs& inputs, std::span<const Window> windows,
                                 std::size_t free_parameters);

}  // namespace kest::fit

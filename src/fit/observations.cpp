/*
 * Builds the samples a fit compares with the model from the run inputs and checks them. The flux
 * scales are computed first under their own floating-point watch. A second watch then covers one
 * pass over every sample: it checks each uncertainty when uncertainties are given, and keeps the
 * samples inside a window together with their scaled observation and weight. After the pass come,
 * in this order, the refusals for a fault, an empty window, too few samples and a weight that is
 * not finite. residuals reads the kept samples through their indices in used.
 */
#include "fit/observations.hpp"

#include <cmath>
#include <string>

#include "engine/fp_faults.hpp"
#include "errors/command_error.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::fit {

void Observations::residuals(std::span<const REAL> MODEL, std::span<double> r) const {
  for (std::size_t k = 0; k < used.size(); ++k) {
    // The difference is rounded to REAL before the weight is applied, so r matches RDF1.txt's
    // fourth column rather than a double difference; MODEL must cover every used index and r must
    // hold used.size() entries.
    const REAL difference = to_real(to_double(MODEL[used[k]]) - to_double(YF[k]));
    r[k] = to_double(difference) * weight[k];
  }
}

Observations select_observations(const RunInputs& in, std::span<const Window> windows,
                                 std::size_t free_parameters) {
  const std::string spectrum_name = spectrum_file.name;
  const Spectrum& s = in.spectrum;
  const std::size_t N = s.X.size();
  Observations obs;
  {
    const FaultWatch watch;
    // This watch covers flux_scales alone, so any fault here is reported as a division by zero,
    // apart from faults in the sample loop below.
    obs.scales = flux_scales(in.header.flux, in.observed);
    if (watch.fault() != FpFault::none) {
      throw input_error(std::string(component_file.name) + ", " + observed_scale_file.name +
                          ": the flux scales divide by zero (equal reference fluxes or observed values)");
    }
  }
  const auto held = static_cast<std::size_t>(s.records_with_uncertainty);
  // held counts the records giving a third value; a partial count, such as 3 of 10, is refused
  // because the weights would then mix 1/sigma with 1.
  if (held != 0 && held != N) {
    throw input_error(spectrum_name + ": " + std::to_string(held) + " of " + std::to_string(N) +
                        " sample records give an uncertainty (a third value): every record must give one, or none");
  }
  obs.weighted = held != 0;
  const double FPERQ = std::fabs(to_double(obs.scales.FPERQ));

  std::vector<bool> window_used(windows.size(), false);
  const FaultWatch watch;
  for (std::size_t i = 0; i < N; ++i) {
    const double x = to_double(s.X[i]);
    // With no window every sample is inside; a sample lying in several overlapping windows marks
    // each of them used.
    bool inside = windows.empty();
    for (std::size_t w = 0; w < windows.size(); ++w) {
      if (windows[w].W1 <= x && x <= windows[w].W2) {
        inside = true;
        window_used[w] = true;
      }
    }
    if (obs.weighted) {
      const double sigma = to_double(s.SIGMA[i]);
      // The uncertainty is checked for every sample, including those outside the windows, before
      // the window test skips them.
      if (!(std::isfinite(sigma) && sigma > 0)) {
        char value[32];
        std::snprintf(value, sizeof value, "%.9g", sigma);
        throw input_error(spectrum_name + ": sample " + std::to_string(i + 1) + ": the uncertainty " +
                            value + " is not a positive finite number");
      }
    }
    if (!inside) continue;
    obs.used.push_back(i);
    obs.YF.push_back(observed_on_model_scale(obs.scales, s.Y[i]));
    // The absolute FPERQ keeps weights positive; a tiny sigma*|FPERQ| can give an infinite weight,
    // which the check after the loop refuses.
    obs.weight.push_back(obs.weighted ? 1.0 / (to_double(s.SIGMA[i]) * FPERQ) : 1.0);
  }
  if (watch.fault() != FpFault::none) {
    throw input_error(spectrum_name + ": an observation overflows on the model flux scale");
  }
  for (std::size_t w = 0; w < windows.size(); ++w) {
    if (!window_used[w]) throw input_error(windows[w].argument + ": no sample lies in the window");
  }
  if (obs.used.size() < free_parameters) {
    throw input_error("only " + std::to_string(obs.used.size()) + " samples for " +
                        std::to_string(free_parameters) + " free parameters");
  }
  for (std::size_t k = 0; k < obs.used.size(); ++k) {
    if (!std::isfinite(obs.weight[k])) {
      throw input_error(spectrum_name + ": sample " + std::to_string(obs.used[k] + 1) +
                          ": the uncertainty on the model flux scale is zero or too large");
    }
  }
  return obs;
}

}  // namespace kest::fit

/*
 * Builds the values of a starting run from imported samples and completes them without texts,
 * since a synthesis needs only its inputs. The Voigt limits are parsed from run_folder's starting
 * strings, and QREF1 is the continuum level of the fluxes.
 */
#include "python/starting_run.hpp"

#include <cstdlib>

#include "errors/command_error.hpp"
#include "outputs/run_folder/continuum_level.hpp"
#include "outputs/run_folder/run_folder_texts.hpp"

namespace kest::python {

RunValues starting_run(const spectra::ImportedSamples& samples, const std::string& title, const SpectrumNotes& notes) {
  const auto& w = samples.wavelengths;
  if (w.size() < 2 || to_real(w.front()) == to_real(w.back())) {
    throw input_error("a starting run needs two samples of different wavelengths to calibrate");
  }
  RunValues run;
  RunInputs& in = run.inputs;
  in.limits.VLO = to_real(std::strtod(run_folder::starting_voigt_lowest, nullptr));
  in.limits.VHI = to_real(std::strtod(run_folder::starting_voigt_highest, nullptr));
  FsmHeader& h = in.header;
  h.title = title.substr(0, 80);
  h.disc.DISC_MODE = Code("0");
  // Example: 500 samples from 4000 to 5000 give WREF1 4000 at pixel 1 and WREF2 5000 at pixel 500.
  h.wavelength = {to_real(w.front()), to_real(w.back()), 1, static_cast<std::int32_t>(w.size())};
  h.flux = {1.0f, run_folder::continuum_flux_pixel, 0.0f, run_folder::zero_flux_pixel};
  h.continuum = {1.0f, 0.0f, 0.0f, 0.0f};
  in.observed = {run_folder::continuum_level(samples.fluxes).value, 0.0f};

  Spectrum& s = in.spectrum;
  for (const double x : w) s.X.push_back(to_real(x));
  s.Y = samples.fluxes;
  // SIGMA is zero-filled first so that every sample has one; every sample is then marked alike,
  // either all with an uncertainty or none.
  s.SIGMA.assign(w.size(), 0.0f);
  run.uncertainty_given.assign(w.size(), !samples.uncertainties.empty());
  if (!samples.uncertainties.empty()) s.SIGMA = samples.uncertainties;
  s.notes = notes;
  complete_run_values(run, WithTexts::no);
  return run;
}

}  // namespace kest::python

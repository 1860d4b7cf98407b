#pragma once
// The report of a fit: the samples, the parameters with their uncertainties and correlations,
// the solver's course, the goodness of fit, and the half widths and equivalent widths of the
// fitted components. Written as text (fit-report.txt) and as JSON (fit-report.json).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fit/line_quantities.hpp"
#include "fit/parameter_names.hpp"
#include "fit/warning.hpp"

namespace kest::fit {

struct ParameterResult {
  std::string name;       // "3.SHIFT", "C0"
  std::string tied_to;    // tied parameters: the parameter whose value it keeps (the chain's end)
  double factor = 1;      // tied parameters: it keeps factor times tied_to
  std::string tie;        // tied parameters: the argument that tied it ("--tie-velocity 3=2")
  double start = 0;       // the value in fsm.txt
  double fitted = 0;      // as written to fsm-fit.txt
  std::string start_text, fitted_text;  // the shortest texts that read back as the values
  double sigma = 0;       // 1-sigma uncertainty; NaN when undetermined
  Bounds bounds;
  std::string bounds_text;  // "LO:HI" with the values' texts, a side empty when unbounded
  bool at_bound = false;  // the fitted value lies on a bound: its uncertainty means little
};

struct ComponentResult {
  std::int32_t NLINE = 0;
  char KIND = ' ', SHAPE = ' ';  // SHAPE as applied, after the Voigt limits
  bool changes_model = true;     // not of kind S
  // V and M records: the half width at the component's half-depth level.
  std::optional<double> half_width;
  bool half_width_converged = true;
  // Records that change the model: the equivalent width alone on the continuum; nothing when
  // the continuum is zero at some sample.
  std::optional<double> equivalent_width;
  std::string label;  // the record's label (the text after its 13th value); empty when none
  // The line quantities (line_quantities.hpp) and their 1-sigma uncertainties; NaN where a
  // quantity is not defined (the flux of an absorption, the equivalent width on a zero
  // continuum). value's equivalent width is the one above.
  LineValues value{}, sigma{};
};

// One start of a fit with restarts.
struct StartResult {
  std::int32_t start = 0;  // 1: the values of fsm.txt; 2 and on: drawn
  bool failed = false;     // the starting model or the solver failed
  std::string failure;     // why
  bool converged = false;
  std::int32_t iterations = 0;
  double chi2 = 0;
  std::size_t minimum = 0;  // the distinct minimum it ended in (0: the lowest chi^2)
};

// A distinct minimum that some starts ended in.
struct MinimumResult {
  double chi2 = 0;             // the lowest chi^2 of its starts
  std::size_t starts = 0;      // how many starts ended in it
  std::int32_t first_start = 0;  // the start of that lowest chi^2
  std::vector<double> fitted;  // its free parameters there
};

struct RestartsResult {
  std::int32_t restarts = 0;  // starts drawn; 0: none (the fit from fsm.txt alone)
  std::uint64_t seed = 0;
  std::vector<StartResult> starts;  // every start, the one of fsm.txt first
  std::vector<MinimumResult> minima;  // in order of chi^2
  std::int32_t kept = 1;              // the start whose fit the report gives
};

// The continuum when some coefficient is free: its level and slope at the middle of the used
// range, and the coefficients of the centred basis the fit moved (continuum_basis.hpp).
struct ContinuumResult {
  bool free = false;     // some continuum coefficient is free (else nothing of this is given)
  bool centred = false;  // moved through the centred basis
  double middle = 0, half_range = 0;  // wavelengths: the middle and half range of the samples used
  double level = 0, level_sigma = 0;  // the continuum at the middle (model flux)
  double slope = 0, slope_sigma = 0;  // its derivative by the wavelength there
  std::vector<std::string> names;     // centred: "P0", "P1", ...
  std::vector<double> values, sigmas, correlation;  // centred: their values, sigmas, correlation (row-major)
};

struct FitReport {
  std::size_t samples = 0, samples_used = 0;
  // From the notes of FDftn.txt: "air" or "vacuum" (empty when unknown), and the observed flux
  // unit (BUNIT; empty when unknown).
  std::string wavelengths, flux_unit;
  std::vector<std::string> windows;  // as given; none: every sample
  bool weighted = false;             // residuals divided by the uncertainties of FDftn.txt

  std::vector<ParameterResult> free, tied;
  bool covariance_determined = false;
  std::vector<double> correlation;  // free x free, row-major

  std::int32_t iterations = 0, accepted_steps = 0, rejected_steps = 0;
  // Over every start, restarts included.
  std::size_t model_evaluations = 0, jacobian_evaluations = 0, profiles_computed = 0;
  // Models evaluated after the fit for the checks of the warnings (the smoothness of chi^2).
  std::size_t check_evaluations = 0;
  bool converged = false;
  std::string stop_reason;

  double chi2 = 0;
  std::size_t degrees_of_freedom = 0;
  double reduced_chi2 = 0;  // NaN without degrees of freedom
  double rms = 0;           // root mean square of MODEL - YF over the samples used

  std::vector<ComponentResult> components;
  ContinuumResult continuum;

  RestartsResult restarts;
  std::vector<Warning> warnings;
};

std::string report_text(const FitReport& report);
std::string report_json(const FitReport& report);

}  // namespace kest::fit

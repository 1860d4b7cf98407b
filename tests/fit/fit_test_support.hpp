#pragma once
// Fits in tests: run folders read in process as main10-fit reads them, and the synthetic case
// whose observation main10 computes from known parameters.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fit/fit_request.hpp"
#include "inputs/run_inputs.hpp"
#include "support/whole_run.hpp"

namespace kest::testing {

// Reads the run folder's inputs in process as main10-fit does (uncertainties read).
RunInputs read_fit_inputs(const RunFolder& folder);
// main10-fit run in the folder with the arguments and --no-figure.
RunResult fit(const RunFolder& folder, std::vector<std::string> arguments);
// The inputs of the run folder with fsm-fit.txt as fsm.txt, read in a fresh folder.
RunInputs fitted_inputs(const RunFolder& folder);
// main10 run on fsm-fit.txt in a fresh folder: the sum of the squares of RDF1.txt's fourth
// column, each divided by `sigma` (model flux units).
double main10_chi2_of_fitted(const RunFolder& folder, double sigma);

// The fit request of main10-fit's arguments.
fit::FitRequest request_of(const std::vector<std::string>& arguments);

// The synthetic case: 300 samples from 6540 to 6584.85 Angstrom (step 0.15) with a Voigt
// absorption (record 1), a rotation-Gauss absorption (record 2) and a Gauss emission (record 3)
// on a sloped continuum. The observed scale is not the model scale: fluxes 2 and 1 correspond
// to observed values 200 and 100 (FPERQ = 0.01).
namespace synthetic {

inline constexpr int SAMPLES = 300;
inline constexpr double FPERQ = 0.01;

// The parameters and their true values.
inline const std::map<std::string, double> TRUTH{
    {"1.TAU", 0.6},  {"1.WIDTH", 0.8},  {"1.WIDTH2", 0.5},  {"1.SHIFT", 0.3},
    {"2.TAU", 0.4},  {"2.WIDTH", 60.0}, {"2.WIDTH2", 0.3},  {"2.SHIFT", -0.2},
    {"3.TAU", 2.0},  {"3.WIDTH", 1.0},  {"3.AMPL", 0.15},    {"3.SHIFT", 0.1},
    {"C0", 0.5},     {"C1", 0.08},
};
// A start 10 to 30 % off every value.
inline const std::map<std::string, double> START{
    {"1.TAU", 0.5},  {"1.WIDTH", 0.9},  {"1.WIDTH2", 0.6},  {"1.SHIFT", 0.36},
    {"2.TAU", 0.48}, {"2.WIDTH", 70.0}, {"2.WIDTH2", 0.25}, {"2.SHIFT", -0.24},
    {"3.TAU", 2.4},  {"3.WIDTH", 1.2},  {"3.AMPL", 0.12},   {"3.SHIFT", 0.12},
    {"C0", 0.55},    {"C1", 0.07},
};

// A value as fsm.txt writes it here (9 significant digits).
std::string text(double v);
// fsm.txt with the given values of the parameters above.
std::string fsm(const std::map<std::string, double>& values);
// "--free NAME" for every parameter above.
std::vector<std::string> free_all();

// The case's fsm.txt header (disc mode 0, continuum C0 + C1 t) followed by the records.
std::string fsm_with(const std::string& C0, const std::string& C1, const std::string& records);

// Evenly spaced wavelengths: the case's own by default.
struct Grid {
  double first = 6540.0, step = 0.15;
  int count = SAMPLES;
};

// Writes VoigtFtn.txt (VLO 0.01, VHI 5), qdqd.txt and truth as fsm.txt, runs main10 on the
// grid's samples, and writes FDftn.txt with main10's model on the observed scale plus Gaussian
// noise of sigma `noise` (observed units) drawn from the seed; with_sigma adds the third value
// `noise` to every sample record. Then writes start as fsm.txt and removes main10's results.
void write_observation(const RunFolder& folder, const std::string& truth, const std::string& start, double noise,
                       std::uint64_t seed, bool with_sigma, const Grid& grid = {});
// The same for the case's own records, from TRUTH and `start`.
void write_observation(const RunFolder& folder, double noise, std::uint64_t seed, bool with_sigma,
                       const std::map<std::string, double>& start = START);

}  // namespace synthetic

// Fits of noise realisations in process: for each, Gaussian noise of sigma `noise` (observed
// units), drawn from the seed, is added to the observation of `inputs`, which is fitted from the
// values of `fsm`. Per free parameter, and per line quantity of each component ("3.fwhm"; those
// defined), its fitted values and reported sigmas in order; a fit that does not converge fails
// the test.
struct Realisations {
  std::map<std::string, std::vector<double>> fitted, sigma;
};
Realisations fit_realisations(RunInputs inputs, const std::string& fsm, const fit::FitRequest& request, int count,
                              double noise, std::uint64_t seed);

// The scatter of a parameter's fitted values over the realisations (the sample standard
// deviation) and the mean of its reported sigmas.
struct Spread {
  double scatter = 0, mean_sigma = 0;
};
Spread spread_of(const Realisations& realisations, const std::string& name);

// A damped line on the synthetic case's grid (6540 to 6584.85 Angstrom): one absorption of sigma
// 1 and damping ratio 2 at 6563 (6562.8 shifted by 0.2) with a central optical depth of 3, on a
// flat continuum of 1. Its far wings (|v| beyond about 14 sqrt(a), more than 7 Angstrom from the
// centre) are where the quadrature of the shape V departs from the exact Voigt profile.
namespace damped {

struct Line {
  double WIDTH = 1.0, WIDTH2 = 2.0, TAU = 3.0, SHIFT = 0.2;
};
inline constexpr Line TRUTH{};

// fsm.txt with the line of the shape ('V' or 'F') and values.
std::string fsm(char shape, const Line& line = TRUTH);
// Writes the run folder of the damped line observed exactly (main10's model of its F profile on
// the observed scale, without noise) with the observed values QREF1 and QREF2 of model flux 2
// and 1 (qdqd.txt) and the uncertainty `sigma` on the observed scale in every sample record
// (none when sigma is 0), with fsm.txt of the shape; returns its inputs.
RunInputs observe(const RunFolder& folder, char shape, const Line& line, double QREF1, double QREF2, double sigma);
// The free parameters: 1.TAU, 1.WIDTH, 1.WIDTH2 within the Voigt limits of the synthetic case
// (0.01 to 5), 1.SHIFT.
std::vector<std::string> free_all();

}  // namespace damped

// The columns of a result file of 4 REALs per sample (RDF0.txt, RDF.txt, RDF1.txt).
std::vector<std::vector<double>> columns_of(const std::string& bytes);

// The fitted value, sigma and text of each parameter in fit-report.json (free and tied).
struct ReportedParameter {
  double fitted = 0, sigma = 0;
  std::string fitted_text;
};
std::map<std::string, ReportedParameter> reported_parameters(const std::string& json);
// The line quantities of fit-report.json's components, "N.fwhm" and "N.fwhm_sigma" (NaN for
// null).
std::map<std::string, double> reported_quantities(const std::string& json);
// A number field of fit-report.json ("chi2", "reduced_chi2", ...): NaN for null, 1 and 0 for
// true and false.
double reported_number(const std::string& json, const std::string& field);

// The warnings of fit-report.json, in order.
struct ReportedWarning {
  std::string kind;
  int record = 0;
  std::string message;
};
std::vector<ReportedWarning> reported_warnings(const std::string& json);

// The two-sided 99 % band of the reduced chi^2 with `dof` degrees of freedom, by the
// Wilson-Hilferty approximation (good to 1e-3 beyond 30 degrees of freedom).
std::pair<double, double> reduced_chi2_band_99(double dof);
// The same band for the normal quantile z: the reduced chi^2 lies below its low end with the
// probability that a normal deviate lies below -z, above its high end as above z.
std::pair<double, double> reduced_chi2_band(double dof, double z);
// The normal quantile that n two-sided tests at once must use so that any of them fails by
// chance with the probability `family` (Bonferroni): Phi^-1(1 - family / (2 n)).
double bonferroni_z(double family, int n);

}  // namespace kest::testing

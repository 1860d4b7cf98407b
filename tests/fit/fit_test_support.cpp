#include "fit_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>

#include "commands/fit/fit_options.hpp"
#include "fit/run_fit.hpp"
#include "engine_test_support.hpp"
#include "support/fsm_header.hpp"

namespace kest::testing {

RunInputs read_fit_inputs(const RunFolder& folder) {
  SpectrumReading reading;
  reading.uncertainties = true;
  return read_inputs_of(folder, reading);
}

fit::FitRequest request_of(const std::vector<std::string>& arguments) {
  return fit::parse_fit_options(arguments).request;
}

namespace synthetic {

namespace {

std::string text(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%.9g", v);
  return t;
}

}  // namespace

std::string fsm_with(const std::string& C0, const std::string& C1, const std::string& records) {
  return FsmHeader{.title = "synthetic case", .C0 = C0, .C1 = C1}.text() + records;
}

std::string fsm(const std::map<std::string, double>& v) {
  const auto at = [&](const char* name) { return text(v.at(name)); };
  return fsm_with(at("C0"), at("C1"),
                  "A V x " + at("1.WIDTH") + " " + at("1.WIDTH2") + " " + at("1.TAU") + " 0.0 0.0 " + at("1.SHIFT") +
                      " x 6562.8 0.0 0.0\r\n"
                      "A M x " + at("2.WIDTH") + " " + at("2.WIDTH2") + " " + at("2.TAU") + " 0.0 0.0 " +
                      at("2.SHIFT") + " x 6578.0 0.0 0.0\r\n"
                      "E G x " + at("3.WIDTH") + " 0.0 " + at("3.TAU") + " " + at("3.AMPL") + " 0.0 " +
                      at("3.SHIFT") + " x 6550.0 0.0 0.0\r\n");
}

std::vector<std::string> free_all() {
  std::vector<std::string> arguments;
  for (const auto& [name, value] : TRUTH) {
    arguments.push_back("--free");
    arguments.push_back(name);
  }
  return arguments;
}

void write_observation(const RunFolder& folder, const std::string& truth, const std::string& start, double noise,
                       std::uint64_t seed, bool with_sigma, const Grid& grid) {
  Inputs in;
  in.voigt = "1\r\n0.01 5.0\r\n";
  in.qdqd = "200.0\r\n100.0\r\n";
  in.fsm = truth;
  in.spectrum = std::to_string(grid.count) + " 0 0\r\n";
  for (int i = 0; i < grid.count; ++i) in.spectrum += text(grid.first + grid.step * i) + " 100.0\r\n";
  in.write_to(folder);
  if (folder.run().exit_status != 0) throw std::runtime_error("main10 failed on the truth");
  const std::vector<std::vector<double>> rdf = columns_of(folder.read("RDF.txt").value_or(""));
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::string spectrum = std::to_string(grid.count) + " 0 0\r\n";
  char line[96];
  for (const std::vector<double>& sample : rdf) {
    const double y = sample[1] + noise * normal(random);
    if (with_sigma) {
      std::snprintf(line, sizeof line, "%.4f %.9g %.9g\r\n", sample[0], y, noise);
    } else {
      std::snprintf(line, sizeof line, "%.4f %.9g\r\n", sample[0], y);
    }
    spectrum += line;
  }
  for (const char* result : {"continum.txt", "ViderOut.txt", "RDF0.txt", "RDF.txt", "RDF1.txt", "RDF2.txt"}) {
    std::filesystem::remove(folder.path() / result);
  }
  folder.write("FDftn.txt", spectrum);
  folder.write("fsm.txt", start);
}

void write_observation(const RunFolder& folder, double noise, std::uint64_t seed, bool with_sigma,
                       const std::map<std::string, double>& start) {
  write_observation(folder, fsm(TRUTH), fsm(start), noise, seed, with_sigma);
}

}  // namespace synthetic

Realisations fit_realisations(RunInputs inputs, const std::string& fsm, const fit::FitRequest& request, int count,
                              double noise, std::uint64_t seed) {
  const std::vector<REAL> truth = inputs.spectrum.Y;
  Realisations r;
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (int k = 0; k < count; ++k) {
    for (std::size_t i = 0; i < truth.size(); ++i) {
      inputs.spectrum.Y[i] = static_cast<REAL>(static_cast<double>(truth[i]) + noise * normal(random));
    }
    const fit::FitResults results = fit::run_fit(inputs, fsm, request);
    EXPECT_TRUE(results.report.converged) << "realisation " << k << ": " << results.report.stop_reason;
    for (const fit::ParameterResult& p : results.report.free) {
      r.fitted[p.name].push_back(p.fitted);
      r.sigma[p.name].push_back(p.sigma);
    }
  }
  return r;
}

Spread spread_of(const Realisations& realisations, const std::string& name) {
  const std::vector<double>& values = realisations.fitted.at(name);
  const std::vector<double>& sigmas = realisations.sigma.at(name);
  const double n = static_cast<double>(values.size());
  double mean = 0;
  Spread s;
  for (std::size_t k = 0; k < values.size(); ++k) {
    mean += values[k] / n;
    s.mean_sigma += sigmas[k] / n;
  }
  double variance = 0;
  for (const double v : values) variance += (v - mean) * (v - mean) / (n - 1);
  s.scatter = std::sqrt(variance);
  return s;
}

std::vector<std::vector<double>> columns_of(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string line;
  std::getline(in, line);
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<double> row;
    double v = 0;
    while (fields >> v) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

namespace {

// A JSON number, null (NaN), true (1) or false (0).
double json_number(const std::string& text) {
  if (text == "null") return std::numeric_limits<double>::quiet_NaN();
  if (text == "true") return 1;
  if (text == "false") return 0;
  return std::stod(text);
}

// The text after `"key": ` in text, up to the first of the stop characters.
std::string field_text(std::string_view text, const std::string& key, const char* stops) {
  const std::string start = "\"" + key + "\": ";
  const std::size_t at = text.find(start);
  if (at == std::string_view::npos) throw std::runtime_error("no field " + key + " in the report");
  const std::size_t begin = at + start.size();
  return std::string(text.substr(begin, text.find_first_of(stops, begin) - begin));
}

}  // namespace

std::map<std::string, ReportedParameter> reported_parameters(const std::string& json) {
  std::map<std::string, ReportedParameter> parameters;
  std::istringstream lines(json);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t entry = line.find("{\"name\": ");
    if (entry == std::string::npos) continue;
    const std::string_view object = std::string_view(line).substr(entry);
    const std::string name = field_text(object, "name", ",");
    const std::string fitted_text = field_text(object, "fitted_text", ",");
    parameters[name.substr(1, name.size() - 2)] = {json_number(field_text(object, "fitted", ",")),
                                                   json_number(field_text(object, "sigma", ",}")),
                                                   fitted_text.substr(1, fitted_text.size() - 2)};
  }
  return parameters;
}

double reported_number(const std::string& json, const std::string& field) {
  return json_number(field_text(json, field, ",\n"));
}

std::pair<double, double> reduced_chi2_band_99(double dof) {
  constexpr double Z_99_TWO_SIDED = 2.5758293035489;  // the 0.995 quantile of the normal law
  const double a = 2.0 / (9.0 * dof);
  const auto quantile = [&](double z) { return std::pow(1.0 - a + z * std::sqrt(a), 3); };
  return {quantile(-Z_99_TWO_SIDED), quantile(Z_99_TWO_SIDED)};
}

RunResult fit(const RunFolder& folder, std::vector<std::string> arguments) {
  arguments.push_back("--no-figure");
  return folder.run(arguments, MAIN10_FIT_PATH);
}

namespace {

void copy_fitted_inputs(const RunFolder& folder, const RunFolder& into) {
  for (const char* name : {"VoigtFtn.txt", "qdqd.txt", "FDftn.txt", "disc-line.dat"}) {
    if (folder.exists(name)) into.write(name, *folder.read(name));
  }
  into.write("fsm.txt", folder.read("fsm-fit.txt").value_or(""));
}

}  // namespace

RunInputs fitted_inputs(const RunFolder& folder) {
  RunFolder again;
  copy_fitted_inputs(folder, again);
  return read_fit_inputs(again);
}

double main10_chi2_of_fitted(const RunFolder& folder, double sigma) {
  RunFolder again;
  copy_fitted_inputs(folder, again);
  EXPECT_EQ(again.run().exit_status, 0);
  double chi2 = 0;
  for (const std::vector<double>& sample : columns_of(again.read("RDF1.txt").value_or(""))) {
    chi2 += std::pow(sample[3] / sigma, 2);
  }
  return chi2;
}

}  // namespace kest::testing

/*
 * Helpers for the fit tests. They read run folders as main10-fit does and build synthetic and
 * damped-line observations by running main10 on known parameters, then writing its model plus
 * seeded Gaussian noise as FDftn.txt. They also refit noise realisations in process, pull numbers
 * out of fit-report.json by text search, and give chi^2 bands and Bonferroni quantiles.
 * write_observation and observe need main10 to succeed first, because the observed samples come
 * from its RDF.txt. fitted_inputs and main10_chi2_of_fitted read the fsm-fit.txt of an earlier
 * main10-fit run. The JSON readers match each list object on one line, with a space after every
 * colon.
 */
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

std::string text(double v) {
  char t[32];
  // %.9g gives nine significant digits and drops trailing zeros: 6562.8 prints as "6562.8", and
  // 0.1 + 0.2 prints as "0.3".
  std::snprintf(t, sizeof t, "%.9g", v);
  return t;
}

std::string fsm_with(const std::string& C0, const std::string& C1, const std::string& records) {
  return FsmHeader{.title = "synthetic case", .C0 = C0, .C1 = C1}.text() + records;
}

std::string fsm(const std::map<std::string, double>& v) {
  const auto at = [&](const char* name) { return text(v.at(name)); };
  // The columns after "x" are WIDTH, WIDTH2, TAU, two more values (the second of them AMPL for the
  // emission) and SHIFT. The centres are fixed at 6562.8, 6578.0 and 6550.0. A name missing from v
  // throws std::out_of_range.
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
  // TRUTH is a std::map, so the names come in key order ("1.SHIFT" before "1.TAU"), not in the
  // order written in the header.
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
  // Every sample gets flux 100.0. Only the wavelengths carry over, because FDftn.txt is rewritten
  // below from main10's RDF.txt.
  for (int i = 0; i < grid.count; ++i) in.spectrum += text(grid.first + grid.step * i) + " 100.0\r\n";
  in.write_to(folder);
  // Throws rather than going on to read an RDF.txt that main10 did not write.
  if (folder.run().exit_status != 0) throw std::runtime_error("main10 failed on the truth");
  const std::vector<std::vector<double>> rdf = columns_of(folder.read("RDF.txt").value_or(""));
  // The same seed gives the same noise sequence, so each observation can be reproduced exactly.
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::string spectrum = std::to_string(grid.count) + " 0 0\r\n";
  char line[96];
  for (const std::vector<double>& sample : rdf) {
    // Column 1 of RDF.txt is main10's model on the observed scale. One normal draw is taken per
    // row, in row order.
    const double y = sample[1] + noise * normal(random);
    if (with_sigma) {
      std::snprintf(line, sizeof line, "%.4f %.9g %.9g\r\n", sample[0], y, noise);
    } else {
      std::snprintf(line, sizeof line, "%.4f %.9g\r\n", sample[0], y);
    }
    spectrum += line;
  }
  // Removes main10's results of the truth run, so nothing later can read them as if they came from
  // the start values.
  for (const char* result : {"continum.txt", "ViderOut.txt", "RDF0.txt", "RDF.txt", "RDF1.txt", "RDF2.txt"}) {
    std::filesystem::remove(folder.path() / result);
  }
  folder.write("FDftn.txt", spectrum);
  // The start values replace the truth, so any fit of this folder begins away from the truth.
  folder.write("fsm.txt", start);
}

void write_observation(const RunFolder& folder, double noise, std::uint64_t seed, bool with_sigma,
                       const std::map<std::string, double>& start) {
  write_observation(folder, fsm(TRUTH), fsm(start), noise, seed, with_sigma);
}

}  // namespace synthetic

Realisations fit_realisations(RunInputs inputs, const std::string& fsm, const fit::FitRequest& request, int count,
                              double noise, std::uint64_t seed) {
  // The noise-free observation is copied once, so each realisation adds fresh noise to the truth
  // rather than to the previous realisation.
  const std::vector<REAL> truth = inputs.spectrum.Y;
  Realisations r;
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (int k = 0; k < count; ++k) {
    for (std::size_t i = 0; i < truth.size(); ++i) {
      inputs.spectrum.Y[i] = static_cast<REAL>(static_cast<double>(truth[i]) + noise * normal(random));
    }
    const fit::FitResults results = fit::run_fit(inputs, fsm, request);
    // EXPECT rather than ASSERT: a realisation that does not converge fails the test but is still
    // recorded, so every free parameter keeps count values.
    EXPECT_TRUE(results.report.converged) << "realisation " << k << ": " << results.report.stop_reason;
    for (const fit::ParameterResult& p : results.report.free) {
      r.fitted[p.name].push_back(p.fitted);
      r.sigma[p.name].push_back(p.sigma);
    }
    for (const fit::ComponentResult& c : results.report.components) {
      for (const auto& [q, name] : fit::line_quantity_names) {
        // Non-finite quantities are skipped, so a line quantity's vectors can be shorter than
        // count, or missing altogether.
        if (!std::isfinite(fit::at(c.value, q))) continue;
        const std::string key = std::to_string(c.NLINE) + "." + name;
        r.fitted[key].push_back(fit::at(c.value, q));
        r.sigma[key].push_back(fit::at(c.sigma, q));
      }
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
  // Both means divide each term by n as they go. The variance then divides by n - 1, so at least
  // two values are needed. An unknown name throws from at.
  for (std::size_t k = 0; k < values.size(); ++k) {
    mean += values[k] / n;
    s.mean_sigma += sigmas[k] / n;
  }
  double variance = 0;
  for (const double v : values) variance += (v - mean) * (v - mean) / (n - 1);
  s.scatter = std::sqrt(variance);
  return s;
}

namespace damped {

std::string fsm(char shape, const Line& line) {
  const std::string records = std::string("A ") + shape + " x " + synthetic::text(line.WIDTH) + " " +
                              synthetic::text(line.WIDTH2) + " " + synthetic::text(line.TAU) + " 0.0 0.0 " +
                              synthetic::text(line.SHIFT) + " x 6562.8 0.0 0.0   damped line\r\n";
  return synthetic::fsm_with("1.0", "0.0", records);
}

RunInputs observe(const RunFolder& folder, char shape, const damped::Line& line, double QREF1,
                             double QREF2, double sigma) {
  Inputs in;
  in.voigt = "1\r\n0.01 5.0\r\n";
  // The observation is always computed from the exact F profile. fsm.txt is rewritten below with
  // the requested shape, so a 'V' fit meets an F observation.
  in.fsm = damped::fsm('F', line);
  in.qdqd = synthetic::text(QREF1) + "\r\n" + synthetic::text(QREF2) + "\r\n";
  in.spectrum = std::to_string(synthetic::SAMPLES) + " 0 0\r\n";
  for (int i = 0; i < synthetic::SAMPLES; ++i) in.spectrum += synthetic::text(6540.0 + 0.15 * i) + " 1.0\r\n";
  in.write_to(folder);
  // EXPECT rather than throw, so a failed run is reported and the code still goes on to read
  // RDF.txt.
  EXPECT_EQ(folder.run().exit_status, 0);
  // FDftn.txt: main10's model of the exact profile on the observed scale (RDF.txt, second column).
  std::string spectrum = std::to_string(synthetic::SAMPLES) + " 0 0\r\n";
  const std::vector<std::vector<double>> rdf = columns_of(folder.read("RDF.txt").value_or(""));
  char record[96];
  for (int i = 0; i < synthetic::SAMPLES; ++i) {
    const std::string x = synthetic::text(6540.0 + 0.15 * i);
    // A sigma above zero adds it as the third value of each record; a sigma of 0 leaves records
    // with two values.
    if (sigma > 0) {
      std::snprintf(record, sizeof record, "%s %.9g %.9g\r\n", x.c_str(), rdf[i][1], sigma);
    } else {
      std::snprintf(record, sizeof record, "%s %.9g\r\n", x.c_str(), rdf[i][1]);
    }
    spectrum += record;
  }
  folder.write("FDftn.txt", spectrum);
  folder.write("fsm.txt", damped::fsm(shape, line));
  return read_fit_inputs(folder);
}

std::vector<std::string> free_all() {
  return {"--free", "1.TAU", "--free", "1.WIDTH", "--free", "1.WIDTH2=0.01:5", "--free", "1.SHIFT"};
}

}  // namespace damped

std::vector<std::vector<double>> columns_of(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string line;
  // Drops the first line, the header, before reading the rows.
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
  // JSON null becomes NaN, so callers can use std::isnan on quantities the report leaves
  // undefined.
  if (text == "null") return std::numeric_limits<double>::quiet_NaN();
  if (text == "true") return 1;
  if (text == "false") return 0;
  return std::stod(text);
}

// The text after `"key": ` in text, up to the first of the stop characters.
std::string field_text(std::string_view text, const std::string& key, const char* stops) {
  const std::string start = "\"" + key + "\": ";
  const std::size_t at = text.find(start);
  // Throws when the key is absent, so a missing report field fails the test loudly.
  if (at == std::string_view::npos) throw std::runtime_error("no field " + key + " in the report");
  const std::size_t begin = at + start.size();
  // With no stop character, find_first_of gives npos and substr runs to the end. For `"sigma":
  // 0.12}` with stops ",}", the result is "0.12".
  return std::string(text.substr(begin, text.find_first_of(stops, begin) - begin));
}

// The objects of the report's lists whose first key is `key`, one per line, from that key on.
std::vector<std::string> objects_of(const std::string& json, const std::string& key) {
  std::vector<std::string> objects;
  std::istringstream lines(json);
  std::string line;
  while (std::getline(lines, line)) {
    // Matches only objects whose first key is `key`, since the brace must come right before it.
    const std::size_t entry = line.find("{\"" + key + "\": ");
    if (entry != std::string::npos) objects.push_back(line.substr(entry));
  }
  return objects;
}

}  // namespace

std::map<std::string, ReportedParameter> reported_parameters(const std::string& json) {
  std::map<std::string, ReportedParameter> parameters;
  for (const std::string& object : objects_of(json, "name")) {
    const std::string name = field_text(object, "name", ",");
    const std::string fitted_text = field_text(object, "fitted_text", ",");
    // Name and fitted_text are JSON strings; substr strips their quotes, so "\"1.TAU\"" becomes
    // 1.TAU.
    parameters[name.substr(1, name.size() - 2)] = {json_number(field_text(object, "fitted", ",")),
                                                   json_number(field_text(object, "sigma", ",}")),
                                                   fitted_text.substr(1, fitted_text.size() - 2)};
  }
  return parameters;
}

std::map<std::string, double> reported_quantities(const std::string& json) {
  std::map<std::string, double> quantities;
  for (const std::string& object : objects_of(json, "record")) {
    const std::string record = field_text(object, "record", ",");
    for (const auto& [q, name] : fit::line_quantity_names) {
      const std::string key = name;
      // The record field is used as written: a record of 3 gives keys "3.fwhm" and "3.fwhm_sigma".
      quantities[record + "." + key] = json_number(field_text(object, key, ",}"));
      quantities[record + "." + key + "_sigma"] = json_number(field_text(object, key + "_sigma", ",}"));
    }
  }
  return quantities;
}

std::vector<ReportedWarning> reported_warnings(const std::string& json) {
  std::vector<ReportedWarning> warnings;
  for (const std::string& object : objects_of(json, "kind")) {
    const std::string kind = field_text(object, "kind", ",");
    // 12 is the length of `"message": "`. The message runs to the last `"}`, so any JSON escapes
    // inside it stay as written.
    const std::size_t message_at = object.find("\"message\": \"") + 12;
    const std::size_t message_end = object.rfind("\"}");
    warnings.push_back({kind.substr(1, kind.size() - 2), std::stoi(field_text(object, "record", ",")),
                        object.substr(message_at, message_end - message_at)});
  }
  return warnings;
}

double reported_number(const std::string& json, const std::string& field) {
  // Top-level fields end at a comma or at the end of their line.
  return json_number(field_text(json, field, ",\n"));
}

std::pair<double, double> reduced_chi2_band(double dof, double z) {
  const double a = 2.0 / (9.0 * dof);
  // Wilson-Hilferty: chi^2/dof is near (1 - a + q sqrt a)^3 with a = 2/(9 dof). For dof 39 and z
  // 3.38, a = 0.0057, and the band is 0.404 to 1.951, which is s/sigma from 0.64 to 1.40.
  const auto quantile = [&](double q) { return std::pow(1.0 - a + q * std::sqrt(a), 3); };
  return {quantile(-z), quantile(z)};
}

std::pair<double, double> reduced_chi2_band_99(double dof) {
  constexpr double Z_99_TWO_SIDED = 2.5758293035489;  // the 0.995 quantile of the normal law
  return reduced_chi2_band(dof, Z_99_TWO_SIDED);
}

double bonferroni_z(double family, int n) {
  // The upper tail of the normal law is erfc(z / sqrt 2) / 2, falling in z: bisection.
  const double tail = family / (2.0 * n);
  double lo = 0, hi = 40;
  // The bracket [0, 40] holds any quantile reachable in double precision, and 200 halvings shrink
  // it far below one ulp. A tail above the target means mid is too small, so lo moves up.
  for (int k = 0; k < 200; ++k) {
    const double mid = (lo + hi) / 2;
    (std::erfc(mid / std::sqrt(2.0)) / 2 > tail ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

RunResult fit(const RunFolder& folder, std::vector<std::string> arguments) {
  // --no-figure is added after the caller's arguments.
  arguments.push_back("--no-figure");
  return folder.run(arguments, MAIN10_FIT_PATH);
}

namespace {

void copy_fitted_inputs(const RunFolder& folder, const RunFolder& into) {
  // Copies only the inputs that exist; disc-line.dat is optional.
  for (const char* name : {"VoigtFtn.txt", "qdqd.txt", "FDftn.txt", "disc-line.dat"}) {
    if (folder.exists(name)) into.write(name, *folder.read(name));
  }
  // The fitted values become fsm.txt. A missing fsm-fit.txt writes an empty fsm.txt.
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
    // Sums the squares of the fourth column (index 3) of RDF1.txt, each divided by sigma.
    chi2 += std::pow(sample[3] / sigma, 2);
  }
  return chi2;
}

}  // namespace kest::testing

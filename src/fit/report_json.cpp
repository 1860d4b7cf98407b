// fit-report.json: the same numbers for batch use. Numbers that are not defined are null.
#include <cmath>
#include <cstdio>

#include "fit/fit_report.hpp"

namespace kest::fit {

namespace {

// Non-finite values (NaN or either infinity) become null because JSON has no literal for them.
// %.17g prints enough significant digits for the double to read back to the same value; for
// example, 0.1 prints as 0.10000000000000001.
std::string number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// An absent value gives null. A present value goes through number, so a present NaN or infinity
// also becomes null.
std::string optional_number(const std::optional<double>& v) { return v ? number(*v) : "null"; }

std::string string(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string boolean(bool b) { return b ? "true" : "false"; }

// Writes one free or tied parameter as an object. A tied parameter adds tied_to, factor and tie
// right after its name. Only a free parameter gets bounds and at_bound. An unbounded side is
// infinite, so number writes it as null.
std::string parameter(const ParameterResult& p, bool tied) {
  std::string out = "{\"name\": " + string(p.name);
  if (tied) out += ", \"tied_to\": " + string(p.tied_to) + ", \"factor\": " + number(p.factor) + ", \"tie\": " + string(p.tie);
  out += ", \"start\": " + number(p.start) + ", \"start_text\": " + string(p.start_text) +
         ", \"fitted\": " + number(p.fitted) +
         ", \"fitted_text\": " + string(p.fitted_text) + ", \"sigma\": " + number(p.sigma);
  if (!tied) {
    out += ", \"lower_bound\": " + number(p.bounds.lo) + ", \"upper_bound\": " + number(p.bounds.hi) +
           ", \"at_bound\": " + boolean(p.at_bound);
  }
  return out + "}";
}

// Maps every item through each and joins the results into a JSON array. The separator goes before
// every item but the first, so an empty vector gives "[]". Each must return std::string so the
// concatenation builds a string.
template <class T, class F>
std::string list(const std::vector<T>& items, F each, const char* separator) {
  std::string out = "[";
  for (std::size_t k = 0; k < items.size(); ++k) out += (k ? separator : "") + each(items[k]);
  return out + "]";
}

// Writes the restarts as an object. kept_start names the start whose minimum the report keeps. It
// is followed by the list of distinct minima, each with its fitted free values, and then every
// start's outcome.
std::string restarts_json(const RestartsResult& rs) {
  std::string out = "{\"restarts\": " + std::to_string(rs.restarts) + ", \"seed\": " + std::to_string(rs.seed) +
                    ", \"kept_start\": " + std::to_string(rs.kept) + ",\n    \"minima\": ";
  out += list(rs.minima,
              [](const MinimumResult& m) {
                return "{\"chi2\": " + number(m.chi2) + ", \"starts\": " + std::to_string(m.starts) +
                       ", \"first_start\": " + std::to_string(m.first_start) +
                       ", \"fitted\": " + list(m.fitted, [](double v) { return number(v); }, ", ") + "}";
              },
              ",\n      ");
  out += ",\n    \"starts\": ";
  out += list(rs.starts,
              [](const StartResult& s) {
                // A failed start has no chi2 or minimum, so both are written as null. The stored
                // minimum index counts from 0 and is written +1, the same 1-based numbering the
                // text report prints.
                return "{\"start\": " + std::to_string(s.start) + ", \"failed\": " + boolean(s.failed) +
                       ", \"failure\": " + string(s.failure) + ", \"converged\": " + boolean(s.converged) +
                       ", \"iterations\": " + std::to_string(s.iterations) +
                       ", \"chi2\": " + (s.failed ? std::string("null") : number(s.chi2)) +
                       ", \"minimum\": " + (s.failed ? std::string("null") : std::to_string(s.minimum + 1)) + "}";
              },
              ",\n      ");
  return out + "}";
}

// The line quantities of a component after its equivalent width: each with its sigma.
std::string quantities_json(const ComponentResult& c) {
  // Returns a fragment that begins with ", " so it can be appended inside a component's object.
  // Each quantity gives two keys, the name and name_sigma, and a non-finite value becomes null.
  std::string out;
  for (const auto& [q, key] : line_quantity_names) {
    if (q == LineQuantity::equivalent_width) continue;  // beside the half width, as it always stood
    const std::string name = key;
    out += ", \"" + name + "\": " + number(at(c.value, q)) + ", \"" + name + "_sigma\": " + number(at(c.sigma, q));
  }
  return out;
}

std::string continuum_json(const ContinuumResult& c) {
  // A continuum that is not free is written as null. Otherwise the level and slope at the middle
  // come first, then one entry per coefficient, then their correlation matrix.
  if (!c.free) return "null";
  std::string out = "{\"centred\": " + boolean(c.centred) + ", \"middle\": " + number(c.middle) +
                    ", \"half_range\": " + number(c.half_range) + ", \"level\": " + number(c.level) +
                    ", \"level_sigma\": " + number(c.level_sigma) + ", \"slope\": " + number(c.slope) +
                    ", \"slope_sigma\": " + number(c.slope_sigma) + ",\n    \"coefficients\": ";
  // rows holds the indices 0 to n-1 so that list can walk the parallel vectors names, values and
  // sigmas by index.
  std::vector<std::size_t> rows(c.names.size());
  for (std::size_t a = 0; a < rows.size(); ++a) rows[a] = a;
  out += list(rows,
              [&](std::size_t a) {
                return "{\"coefficient\": " + string(c.names[a]) + ", \"value\": " + number(c.values[a]) +
                       ", \"sigma\": " + number(c.sigmas[a]) + "}";
              },
              ", ");
  out += ",\n    \"correlation\": " + list(rows,
                                             [&](std::size_t a) {
                                               // Row a of the row-major n-by-n correlation is the
                                               // slice from a*n to (a+1)*n. With 3 coefficients,
                                               // row 1 takes elements 3 to 5. correlation must hold
                                               // names.size() squared entries.
                                               std::vector<double> row(c.correlation.begin() + static_cast<std::ptrdiff_t>(a * rows.size()),
                                                                       c.correlation.begin() + static_cast<std::ptrdiff_t>((a + 1) * rows.size()));
                                               return list(row, [](double v) { return number(v); }, ", ");
                                             },
                                             ", ");
  return out + "}";
}

// An empty string means the value was not stated, and it becomes null rather than "".
std::string optional_string(const std::string& s) { return s.empty() ? "null" : string(s); }

}  // namespace

// Builds the document by concatenation in a fixed key order. next ends each key with a comma and a
// two-space indent. From the components onward, next is put before each key instead, so the last
// key closes the object with no trailing comma.
std::string report_json(const FitReport& r) {
  const std::string next = ",\n  ";
  std::string out = "{\n  ";
  out += "\"samples\": " + std::to_string(r.samples) + next;
  out += "\"samples_used\": " + std::to_string(r.samples_used) + next;
  out += "\"windows\": " + list(r.windows, [](const std::string& w) { return string(w); }, ", ") + next;
  out += "\"wavelengths\": " + optional_string(r.wavelengths) + next;
  out += "\"flux_unit\": " + optional_string(r.flux_unit) + next;
  out += "\"residual\": \"MODEL - YF on the model flux scale\"" + next;
  out += "\"weighted\": " + boolean(r.weighted) + next;
  // This is the negation of weighted: without weights, the covariance is scaled by the reduced
  // chi2.
  out += "\"covariance_scaled_by_reduced_chi2\": " + boolean(!r.weighted) + next;
  out += "\"iterations\": " + std::to_string(r.iterations) + next;
  out += "\"accepted_steps\": " + std::to_string(r.accepted_steps) + next;
  out += "\"rejected_steps\": " + std::to_string(r.rejected_steps) + next;
  out += "\"model_evaluations\": " + std::to_string(r.model_evaluations) + next;
  out += "\"jacobian_evaluations\": " + std::to_string(r.jacobian_evaluations) + next;
  out += "\"profiles_computed\": " + std::to_string(r.profiles_computed) + next;
  out += "\"check_evaluations\": " + std::to_string(r.check_evaluations) + next;
  out += "\"converged\": " + boolean(r.converged) + next;
  out += "\"stop_reason\": " + string(r.stop_reason) + next;
  out += "\"chi2\": " + number(r.chi2) + next;
  out += "\"degrees_of_freedom\": " + std::to_string(r.degrees_of_freedom) + next;
  out += "\"reduced_chi2\": " + number(r.reduced_chi2) + next;
  out += "\"rms\": " + number(r.rms) + next;
  out += "\"covariance_determined\": " + boolean(r.covariance_determined) + next;
  out += "\"free_parameters\": " +
         list(r.free, [](const ParameterResult& p) { return parameter(p, false); }, ",\n    ") + next;
  out += "\"tied_parameters\": " +
         list(r.tied, [](const ParameterResult& p) { return parameter(p, true); }, ",\n    ") + next;
  // The free parameters' correlation is n-by-n in row-major order, with n the number of free
  // parameters. Each row is sliced the same way as the continuum's.
  const std::size_t n = r.free.size();
  std::vector<std::size_t> rows(n);
  for (std::size_t a = 0; a < n; ++a) rows[a] = a;
  out += "\"correlation\": " +
         list(rows,
              [&](std::size_t a) {
                std::vector<double> row(r.correlation.begin() + static_cast<std::ptrdiff_t>(a * n),
                                        r.correlation.begin() + static_cast<std::ptrdiff_t>((a + 1) * n));
                return list(row, [](double c) { return number(c); }, ", ");
              },
              ",\n    ") +
         next;
  out += "\"components\": " +
         list(r.components,
              [](const ComponentResult& c) {
                // Kind and shape are single characters, each written as a one-character string.
                return "{\"record\": " + std::to_string(c.NLINE) + ", \"kind\": " + string(std::string(1, c.KIND)) +
                       ", \"shape\": " + string(std::string(1, c.SHAPE)) +
                       ", \"changes_model\": " + boolean(c.changes_model) +
                       ", \"half_width\": " + optional_number(c.half_width) +
                       ", \"half_width_converged\": " + boolean(c.half_width_converged) +
                       ", \"equivalent_width\": " + optional_number(c.equivalent_width) +
                       ", \"equivalent_width_sigma\": " + number(at(c.sigma, LineQuantity::equivalent_width)) +
                       ", \"label\": " + string(c.label) + quantities_json(c) + "}";
              },
              ",\n    ");
  out += next + "\"continuum\": " + continuum_json(r.continuum);
  out += next + "\"warnings\": " +
         list(r.warnings,
              [](const Warning& w) {
                return "{\"kind\": " + string(warning_kind_name(w.kind)) + ", \"record\": " + std::to_string(w.record) +
                       ", \"message\": " + string(w.message) + "}";
              },
              ",\n    ");
  out += next + "\"restarts\": " + restarts_json(r.restarts);
  return out + "\n}\n";
}

}  // namespace kest::fit

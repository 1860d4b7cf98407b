// fit-report.txt: the report for a reader.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "fit/fit_report.hpp"

namespace kest::fit {

namespace {

// Appends printf-style formatted text to out. The format attribute lets the compiler check the
// arguments against the format string. Each call's output must fit in 511 characters, because
// vsnprintf cuts anything longer.
__attribute__((format(printf, 2, 3))) void add(std::string& out, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

// A number for the reader: "-" when it is not defined.
std::string shown(double v, int digits) {
  // digits counts significant digits under %g; for example, shown(6562.85123, 7) gives "6562.851".
  if (!std::isfinite(v)) return "-";
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", digits, v);
  return text;
}


// The restarts: every start's outcome and the distinct minima, with their free parameters.
std::string restarts_text(const FitReport& r) {
  const RestartsResult& rs = r.restarts;
  std::string out;
  // The "minim%s" conversion picks "um" for exactly one minimum and "a" otherwise. kept is printed
  // as stored.
  add(out, "\nrestarts            %d starts drawn from the seed %llu besides the values of fsm.txt (start 1);\n"
           "                    %zu distinct minim%s (apart by more than 1 in chi^2, or 1 sigma in a\n"
           "                    parameter); the report gives the lowest, from start %d\n",
      static_cast<int>(rs.restarts), static_cast<unsigned long long>(rs.seed), rs.minima.size(),
      rs.minima.size() == 1 ? "um" : "a", static_cast<int>(rs.kept));
  // Each parameter name is printed at width 14, the same width as the values below it, so every
  // column lines up with its name.
  add(out, "  %-8s %-16s %6s %s\n", "minimum", "chi^2", "starts", "free parameters");
  add(out, "  %-8s %-16s %6s", "", "", "");
  for (const ParameterResult& p : r.free) add(out, " %14s", p.name.c_str());
  out += "\n";
  for (std::size_t k = 0; k < rs.minima.size(); ++k) {
    const MinimumResult& m = rs.minima[k];
    // Minima are numbered from 1 here, which matches the +1 on each start's minimum index below.
    add(out, "  %-8zu %-16s %6zu", k + 1, shown(m.chi2, 9).c_str(), m.starts);
    for (const double v : m.fitted) add(out, " %14s", shown(v, 8).c_str());
    out += "\n";
  }
  add(out, "  %-8s %-16s %10s  %s\n", "start", "chi^2", "iterations", "minimum");
  for (const StartResult& s : rs.starts) {
    // A failed start shows only its failure text, with no chi^2, iterations or minimum.
    if (s.failed) {
      add(out, "  %-8d %s\n", static_cast<int>(s.start), s.failure.c_str());
    } else {
      add(out, "  %-8d %-16s %10d  %zu%s\n", static_cast<int>(s.start), shown(s.chi2, 9).c_str(),
          static_cast<int>(s.iterations), s.minimum + 1, s.converged ? "" : " (not converged)");
    }
  }
  return out;
}

// A value with its uncertainty, the value to the digit of the sigma's second significant digit:
// "6562.8512 +- 0.0031"; "-" for a sigma that is not defined, "(fixed)" for a quantity no free
// parameter moves.
std::string with_sigma(double v, double sigma) {
  // decimals is 1 minus floor(log10 sigma), clamped to the range 0 to 12. A sigma of 0.0031 has
  // floor(-2.51) = -3, so it gets 4 decimals: "6562.8512 +- 0.0031". A sigma of 25 gives 0
  // decimals. A sigma of exactly 0 prints "(fixed)", and a negative or non-finite sigma prints "+-
  // -".
  if (!std::isfinite(v)) return "-";
  char text[80];
  if (std::isfinite(sigma) && sigma > 0) {
    const int decimals = std::clamp(1 - static_cast<int>(std::floor(std::log10(sigma))), 0, 12);
    std::snprintf(text, sizeof text, "%.*f +- %.*f", decimals, v, decimals, sigma);
  } else {
    std::snprintf(text, sizeof text, "%.8g %s", v, sigma == 0 ? "(fixed)" : "+- -");
  }
  return text;
}

// The continuum's level and slope at the middle of the used range, and its centred basis.
std::string continuum_text(const ContinuumResult& c) {
  std::string out;
  add(out, "\ncontinuum at the middle of the samples used (%s A, half range %s A)\n", shown(c.middle, 9).c_str(),
      shown(c.half_range, 6).c_str());
  add(out, "  %-18s %s (model flux)\n", "level", with_sigma(c.level, c.level_sigma).c_str());
  add(out, "  %-18s %s (model flux per A)\n", "slope", with_sigma(c.slope, c.slope_sigma).c_str());
  // The level and slope lines are always written. The coefficient table is written only when the
  // fit used the centred basis.
  if (!c.centred) return out;
  // names.size() - 1 is the highest power, so a centred continuum must have at least one
  // coefficient name.
  add(out, "  the fit moved the free coefficients as P0 ... P%zu of CONT = P0 + P1 x + ... with\n"
           "  x = (t - t_mid)/t_half (t = wavelength * 0.001), -1 to 1 over the samples used; fsm.txt's\n"
           "  C0 ... above are the same polynomial in t\n",
      c.names.size() - 1);
  add(out, "  %-12s %16s %12s   correlation\n", "coefficient", "value", "sigma");
  const std::size_t n = c.names.size();
  for (std::size_t a = 0; a < n; ++a) {
    add(out, "  %-12s %16s %12s  ", c.names[a].c_str(), shown(c.values[a], 9).c_str(), shown(c.sigmas[a], 3).c_str());
    for (std::size_t b = 0; b < n; ++b) {
      // The continuum's correlation is row-major n-by-n, just like the free parameters' matrix,
      // and is rounded the same way.
      const double r = c.correlation[a * n + b];
      add(out, " %7s", std::isfinite(r) ? shown(std::round(r * 1000) / 1000 + 0.0, 3).c_str() : "-");
    }
    out += "\n";
  }
  return out;
}

// The line quantities of every component.
std::string quantities_text(const FitReport& r) {
  std::string out;
  const std::string frame = r.wavelengths.empty() ? std::string("wavelengths in the spectrum's frame")
                                                  : "wavelengths in " + r.wavelengths;
  // The flux integrates the flux unit over wavelength, hence the " x A" suffix.
  const std::string flux_unit = (r.flux_unit.empty() ? std::string("observed flux unit") : r.flux_unit) + " x A";
  add(out, "\nline quantities (1-sigma uncertainties from the covariance through each quantity's finite\n"
           "differences; %s; velocities with c = 299792.458 km/s)\n", frame.c_str());
  for (const ComponentResult& c : r.components) {
    add(out, "  record %d%s%s (kind %c, shape %c)\n", static_cast<int>(c.NLINE), c.label.empty() ? "" : ": ",
        c.label.c_str(), c.KIND, c.SHAPE);
    // A quantity whose value is not finite is left out entirely. Because of this, a component
    // shows only the lines it defines.
    const auto line = [&](const char* name, LineQuantity q, const std::string& unit) {
      if (!std::isfinite(at(c.value, q))) return;
      add(out, "    %-18s %s %s\n", name, with_sigma(at(c.value, q), at(c.sigma, q)).c_str(), unit.c_str());
    };
    line("centre", LineQuantity::centre, "A (WAVE0 + SHIFT)");
    line("velocity", LineQuantity::velocity, "km/s (c SHIFT/WAVE0)");
    line("FWHM", LineQuantity::fwhm, "A");
    line("FWHM velocity", LineQuantity::fwhm_velocity, "km/s (c FWHM/centre)");
    line("equivalent width", LineQuantity::equivalent_width, "A");
    line("flux", LineQuantity::flux, flux_unit);
  }
  return out;
}

}  // namespace

// Writes sections in a fixed order. The run summary comes first, then warnings, restarts (only
// when any were drawn), free and tied parameters, the correlation matrix, the continuum (only when
// free), the components, and last the line quantities.
std::string report_text(const FitReport& r) {
  std::string out = "main10-fit report\n\n";
  std::string windows;
  // Joins the windows with ", ". An empty list means every sample was used.
  for (const std::string& w : r.windows) windows += (windows.empty() ? "" : ", ") + w;
  add(out, "samples used        %zu of %zu (%s)\n", r.samples_used, r.samples,
      windows.empty() ? "every sample" : ("windows " + windows).c_str());
  add(out, "wavelengths         %s\n",
      r.wavelengths.empty() ? "not stated (FDftn.txt's notes give no WAVELENGTHS)"
                            : (r.wavelengths + " (FDftn.txt's notes)").c_str());
  add(out, "residual            MODEL - YF on the model flux scale (RDF1.txt, fourth column)%s\n",
      r.weighted ? ", divided by the uncertainty" : "");
  if (r.weighted) {
    add(out, "weighting           by the uncertainties of FDftn.txt (third value of each sample record),\n"
             "                    carried to the model flux scale: chi^2 is a true chi^2 and the\n"
             "                    covariance is taken unscaled\n");
  } else {
    add(out, "weighting           none: the covariance is scaled by the reduced chi^2 (the residual\n"
             "                    variance)\n");
  }
  add(out, "solver              Ceres Solver, Levenberg-Marquardt with bounds; Jacobian by central\n"
           "                    finite differences; covariance from the final Jacobian\n");
  add(out, "iterations          %d (%d steps accepted, %d rejected)\n", static_cast<int>(r.iterations),
      static_cast<int>(r.accepted_steps), static_cast<int>(r.rejected_steps));
  add(out, "evaluations         %zu models, %zu Jacobians, %zu profiles computed%s; %zu models more for\n"
           "                    the checks of the warnings\n",
      r.model_evaluations, r.jacobian_evaluations, r.profiles_computed,
      r.restarts.restarts > 0 ? " (every start)" : "", r.check_evaluations);
  add(out, "stopped             %s: %s\n", r.converged ? "converged" : "not converged", r.stop_reason.c_str());
  add(out, "chi^2               %s\n", shown(r.chi2, 9).c_str());
  add(out, "degrees of freedom  %zu\n", r.degrees_of_freedom);
  add(out, "reduced chi^2       %s\n", shown(r.reduced_chi2, 9).c_str());
  add(out, "RMS of residual     %s\n", shown(r.rms, 9).c_str());

  add(out, "\nwarnings            %s\n", r.warnings.empty() ? "none" : std::to_string(r.warnings.size()).c_str());
  for (const Warning& w : r.warnings) {
    out += "  " + std::string(warning_kind_name(w.kind)) + ": " + w.message + "\n";
  }

  if (r.restarts.restarts > 0) out += restarts_text(r);

  // When the covariance is not determined, a note on the header line flags every sigma below as
  // undetermined.
  add(out, "\nfree parameters (1-sigma uncertainties%s)\n",
      r.covariance_determined ? "" : " undetermined: J^T J is singular");
  add(out, "  %-12s %16s %16s %12s  %s\n", "parameter", "start", "fitted", "sigma", "bounds");
  for (const ParameterResult& p : r.free) {
    add(out, "  %-12s %16s %16s %12s  %s%s\n", p.name.c_str(), p.start_text.c_str(), p.fitted_text.c_str(),
        shown(p.sigma, 3).c_str(), p.bounds_text.c_str(), p.at_bound ? " (at a bound)" : "");
  }
  if (!r.tied.empty()) {
    add(out, "\ntied parameters (each keeps a factor times a free or fixed one; sigma: the factor times its sigma)\n");
    add(out, "  %-12s %-24s %16s %16s %12s  %s\n", "parameter", "keeps", "start", "fitted", "sigma", "tied by");
    for (const ParameterResult& p : r.tied) {
      // A factor of exactly 1 shows just the target; for example, a factor of 0.5 shows "0.5 * "
      // followed by the target.
      const std::string keeps = p.factor == 1 ? p.tied_to : shown(p.factor, 9) + " * " + p.tied_to;
      add(out, "  %-12s %-24s %16s %16s %12s  %s\n", p.name.c_str(), keeps.c_str(), p.start_text.c_str(),
          p.fitted_text.c_str(), shown(p.sigma, 3).c_str(), p.tie.c_str());
    }
  }

  add(out, "\ncorrelation matrix\n  %-12s", "");
  for (const ParameterResult& p : r.free) add(out, " %9s", p.name.c_str());
  out += "\n";
  const std::size_t n = r.free.size();
  // Each row is labelled with its parameter name. Entry (a, b) is element a*n + b of the flat
  // correlation.
  for (std::size_t a = 0; a < n; ++a) {
    add(out, "  %-12s", r.free[a].name.c_str());
    for (std::size_t b = 0; b < n; ++b) {
      const double c = r.correlation[a * n + b];
      // Rounded to three decimals; + 0.0 turns a rounded -0 into 0.
      add(out, " %9s", std::isfinite(c) ? shown(std::round(c * 1000) / 1000 + 0.0, 3).c_str() : "-");
    }
    out += "\n";
  }

  if (r.continuum.free) out += continuum_text(r.continuum);

  add(out, "\ncomponents\n"
           "  half width: where the profile falls to the component's half-depth level (V and M);\n"
           "  equivalent width: the component alone on the continuum, the integral of\n"
           "  (CONT - alone)/CONT by the trapezoid rule over the samples sorted by wavelength\n"
           "  (positive for an absorption, negative for an emission)\n");
  add(out, "  %-7s %-5s %-6s %16s %18s\n", "record", "kind", "shape", "half width", "equivalent width");
  for (const ComponentResult& c : r.components) {
    // A missing half width shows "-". One that was found but did not converge shows "not
    // converged" instead of its value.
    std::string half = c.half_width ? shown(*c.half_width, 7) : "-";
    if (c.half_width && !c.half_width_converged) half = "not converged";
    add(out, "  %-7d %-5c %-6c %16s %18s\n", static_cast<int>(c.NLINE), c.KIND, c.SHAPE, half.c_str(),
        c.equivalent_width ? shown(*c.equivalent_width, 7).c_str() : "-");
  }
  out += quantities_text(r);
  return out;
}

}  // namespace kest::fit

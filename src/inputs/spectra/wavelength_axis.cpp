/*
 * Turns the header keywords of a FITS spectrum into one wavelength axis. choose_wavelength_axis
 * rejects IRAF multispec, resolves the unit, then takes either the SDSS COEFF0/COEFF1 pair or a
 * start and a step (CRVAL1 or W0; CD1_1, CDELT1 or WPC), with DC-FLAG choosing log10. Other
 * keywords that describe the axis are checked against that choice, and each one that does not
 * match is added to disagreements as text. When no usable axis is left, input_error is thrown.
 */
#include "errors/command_error.hpp"
#include "inputs/spectra/wavelength_axis.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "inputs/spectra/keyword_text.hpp"

namespace kest::spectra {

namespace {

// Two header values describe the same number when they agree to this relative precision: far
// below any wavelength step, far above the rounding of a value printed to 15 digits.
constexpr double same_value_relative = 1e-9;

// The tolerance scales with the values, so log10 values near 3.5 and linear ones near 5000 compare
// alike. For example, 5000 and 5000.000001 differ by 1e-6, which is under 5e-6, so they count as
// equal. Two zeros are equal.
bool same_value(double a, double b) {
  return std::fabs(a - b) <= same_value_relative * std::max(std::fabs(a), std::fabs(b));
}

std::string number_text(double v) {
  std::ostringstream out;
  out.precision(15);
  out << v;
  return out.str();
}

// The value of "name=value" inside an IRAF WAT text ("wtype=linear label=Wavelength ...").
std::optional<std::string> wat_attribute(const std::optional<std::string>& wat, const std::string& name) {
  if (!wat) return std::nullopt;
  // The whole text is lower-cased, so keys match in any case and the value returned is lower case
  // too.
  const std::string text = lower_case(*wat);
  const std::string key = name + "=";
  std::size_t at = 0;
  while ((at = text.find(key, at)) != std::string::npos) {
    // A hit counts only at the start or after a blank, so "units=" does not match inside
    // "xunits="; otherwise the search goes on past it.
    if (at == 0 || text[at - 1] == ' ') {
      const std::size_t start = at + key.size();
      const std::size_t end = text.find(' ', start);
      return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    at += key.size();
  }
  return std::nullopt;
}

struct UnitName {
  const char* name;
  double angstroms;
};

// Lower-case unit names of wavelength axes and their size in Å.
constexpr UnitName unit_names[] = {
    {"angstrom", 1.0}, {"angstroms", 1.0}, {"nm", 10.0},      {"nanometer", 10.0},
    {"um", 1.0e4},     {"micron", 1.0e4},  {"microns", 1.0e4}, {"m", 1.0e10},
};

// CUNIT1 is preferred to the WAT1 units attribute. With neither, the factor is 1 and no note is
// made. The note names its source only when the factor is not 1, for example " (CUNIT1 = 'nm')"
// for a factor of 10.
double angstroms_per_unit(const AxisKeywords& k, std::string& note) {
  std::string source;
  std::optional<std::string> unit;
  if (k.cunit1) {
    unit = lower_case(without_padding(*k.cunit1));
    source = "CUNIT1 = '" + without_padding(*k.cunit1) + "'";
  } else if (auto wat_units = wat_attribute(k.wat1, "units")) {
    unit = *wat_units;
    source = "WAT1_001 units=" + *wat_units;
  }
  if (!unit) return 1.0;
  for (const UnitName& u : unit_names) {
    if (*unit == u.name) {
      if (u.angstroms != 1.0) note = " (" + source + ")";
      return u.angstroms;
    }
  }
  throw input_error(source + " is not a wavelength unit this reader knows (Angstrom, nm, um, m)");
}

// The keywords that only describe the axis: each one that contradicts the scale chosen.
void note_descriptive_disagreements(const AxisKeywords& k, bool log10_axis,
                                    std::vector<std::string>& notes) {
  if (auto wtype = wat_attribute(k.wat1, "wtype")) {
    const bool says_log = wtype->find("log") != std::string::npos;
    if (says_log != log10_axis) notes.push_back("WAT1_001 says wtype=" + *wtype);
  }
  // DISPTYPE and CTYPE1 are reported only when they say log and the chosen axis is linear; wtype
  // above is reported either way.
  if (k.disptype && !log10_axis && lower_case(*k.disptype).find("log") != std::string::npos) {
    notes.push_back("DISPTYPE = '" + without_padding(*k.disptype) + "' says log-linear");
  }
  if (k.ctype1 && !log10_axis && lower_case(*k.ctype1).find("log") != std::string::npos) {
    notes.push_back("CTYPE1 = '" + without_padding(*k.ctype1) + "' says logarithmic");
  }
}

// CTYPE1 of the form 'WAVE-XXX' names a non-linear algorithm of the FITS standard.
bool names_nonlinear_algorithm(const std::optional<std::string>& ctype1) {
  if (!ctype1) return false;
  const std::string t = without_padding(*ctype1);
  // True only when a dash is followed by something other than a dash, as in 'WAVE-LOG'. 'WAVE', or
  // a name ending in dashes alone, gives false.
  const auto dash = t.find('-');
  return dash != std::string::npos && t.find_first_not_of('-', dash) != std::string::npos;
}

}  // namespace

double WavelengthAxis::wavelength(long pixel) const {
  // For example, a log axis with reference value 3.5 at pixel 1 and step 1e-4 gives pixel 11 the
  // value 3.501, about 3169.6 before the unit factor.
  const double axis = reference_value + (static_cast<double>(pixel) - reference_pixel) * step;
  return (log10_axis ? std::pow(10.0, axis) : axis) * angstroms_per_unit;
}

WavelengthAxis choose_wavelength_axis(const AxisKeywords& k) {
  if (auto system = wat_attribute(k.wat0, "system"); system && *system == "multispec") {
    throw input_error("IRAF multispec wavelength solutions (WAT0_001 system=multispec) are not read");
  }
  WavelengthAxis axis;
  std::string unit_note;
  // The unit is resolved first, so a bad unit throws ahead of a missing CRVAL1.
  axis.angstroms_per_unit = angstroms_per_unit(k, unit_note);

  // The two SDSS coefficients win over every other keyword; the axis is log10 with pixel 1 as its
  // reference.
  if (k.coeff0 && k.coeff1) {
    axis.convention = WavelengthConvention::sdss_coefficients;
    axis.log10_axis = true;
    axis.reference_value = *k.coeff0;
    axis.reference_pixel = 1.0;
    axis.step = *k.coeff1;
    axis.description = "log-linear by COEFF0/COEFF1 (SDSS)";
    if (k.dc_flag && *k.dc_flag != 1.0) {
      axis.disagreements.push_back("DC-FLAG = " + number_text(*k.dc_flag) + " says linear");
    }
    if (k.crval1) {
      const std::optional<double> other_step = k.cd1_1 ? k.cd1_1 : k.cdelt1;
      const double step = other_step.value_or(*k.coeff1);
      // CRVAL1 is carried back to pixel 1 with CD1_1, else CDELT1, else COEFF1. For example,
      // CRVAL1 3.58 at CRPIX1 11 with step 1e-4 gives 3.579, which COEFF0 must match.
      const double at_pixel_1 = *k.crval1 + (1.0 - k.crpix1.value_or(1.0)) * step;
      if (!same_value(at_pixel_1, *k.coeff0) || !same_value(step, *k.coeff1)) {
        axis.disagreements.push_back(std::string("CRVAL1/") + (k.cd1_1 ? "CD1_1" : "CDELT1") +
                                     " differ from COEFF0/COEFF1");
      }
    }
  } else {
    std::string start_name = "CRVAL1", step_name;
    // CRVAL1 with CRPIX1 (default 1) beats W0; W0 always refers to pixel 1.
    if (k.crval1) {
      axis.reference_value = *k.crval1;
      axis.reference_pixel = k.crpix1.value_or(1.0);
    } else if (k.w0) {
      axis.reference_value = *k.w0;
      axis.reference_pixel = 1.0;
      start_name = "W0";
    } else {
      throw input_error("no wavelength axis: CRVAL1 (or W0) is missing");
    }
    if (k.cd1_1) {
      axis.step = *k.cd1_1;
      step_name = "CD1_1";
    } else if (k.cdelt1) {
      axis.step = *k.cdelt1;
      step_name = "CDELT1";
    } else if (k.wpc) {
      axis.step = *k.wpc;
      step_name = "WPC";
    } else {
      throw input_error("no wavelength axis: CDELT1 or CD1_1 (or WPC) is missing");
    }
    // A DC-FLAG of 1 gives log10 and 0 gives linear; any other value throws. Only when DC-FLAG is
    // absent does a non-linear CTYPE1 throw. With DC-FLAG 0, a CTYPE1 that says log is only a
    // disagreement.
    if (k.dc_flag && *k.dc_flag == 1.0) {
      axis.log10_axis = true;
    } else if (k.dc_flag && *k.dc_flag != 0.0) {
      throw input_error("DC-FLAG = " + number_text(*k.dc_flag) +
                      ": the spectrum has no dispersion solution (0 linear, 1 log-linear)");
    } else if (!k.dc_flag && names_nonlinear_algorithm(k.ctype1)) {
      throw input_error("CTYPE1 = '" + without_padding(*k.ctype1) +
                      "': this non-linear axis of the FITS standard is not read");
    }
    axis.convention = axis.log10_axis ? WavelengthConvention::log_linear : WavelengthConvention::linear;
    const std::string names = start_name + "/" + step_name;
    axis.description = axis.log10_axis ? "log-linear by DC-FLAG = 1 (" + names + ")" : "linear by " + names;

    if (k.cd1_1 && k.cdelt1 && !same_value(*k.cd1_1, *k.cdelt1)) {
      axis.disagreements.push_back("CDELT1 = " + number_text(*k.cdelt1) + " differs from CD1_1 = " +
                                   number_text(*k.cd1_1));
    }
    // W0 is compared with the axis value at pixel 1, not with CRVAL1 itself, because CRPIX1 may
    // differ from 1.
    if (start_name == "CRVAL1" && k.w0 &&
        !same_value(*k.w0, axis.reference_value + (1.0 - axis.reference_pixel) * axis.step)) {
      axis.disagreements.push_back("W0 = " + number_text(*k.w0) + " differs from CRVAL1");
    }
    if (step_name != "WPC" && k.wpc && !same_value(*k.wpc, axis.step)) {
      axis.disagreements.push_back("WPC = " + number_text(*k.wpc) + " differs from " + step_name);
    }
  }
  note_descriptive_disagreements(k, axis.log10_axis, axis.disagreements);
  axis.description += unit_note;

  // This check covers whichever keywords were taken, so a NaN or infinite value throws here.
  if (!std::isfinite(axis.reference_value) || !std::isfinite(axis.reference_pixel) ||
      !std::isfinite(axis.step)) {
    throw input_error("no wavelength axis: a keyword of the axis is not a finite number");
  }
  if (axis.step == 0.0) throw input_error("no wavelength axis: the wavelength step is 0");
  return axis;
}

}  // namespace kest::spectra

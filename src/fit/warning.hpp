#pragma once
// A warning of a fit or a figure: the model or the records say something other than they seem
// to, or the fit's answer does not mean what it seems to. Each is one line for standard error
// ("main10-fit: warning: record 1: ...") and an entry of the report.
#include <cstdint>
#include <string>
#include <string_view>

namespace kest::fit {

enum class WarningKind : std::uint8_t {
  voigt_quadrature,         // a V profile departs from the exact Voigt profile at the samples used
  kind_letter,              // a kind main10 applies as an emission that leaves PHALF (a, e, i, ...)
  negative_width,           // a negative WIDTH or WIDTH2 whose sign main10 drops
  damping_outside_limits,   // a V record applied as G or L: its damping ratio lies outside VLO..VHI
  damping_bounds,           // a free damping ratio whose bounds let the record turn into G or L
  undetermined_covariance,  // J^T J is singular: the combinations of parameters that do not act
  near_degenerate,          // two free parameters correlated all but completely
  rough_chi2,               // chi^2 is not smooth at the solution along a parameter
};

// The kind as the report names it ("voigt_quadrature", ...).
std::string_view warning_kind_name(WarningKind kind);

struct Warning {
  WarningKind kind = WarningKind::voigt_quadrature;
  std::int32_t record = 0;  // the component record it is about; 0 when none
  std::string message;      // one line; names "record N" when record is not 0
};

}  // namespace kest::fit

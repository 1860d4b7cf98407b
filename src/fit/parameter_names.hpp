#pragma once
// The names of the parameters a fit may move, as the command line writes them: "N.FIELD" for a
// field of the component record counted N (as the console's LINE shows it), "C0" to "C3" for the
// continuum coefficients, "DISC_SHIFT" and "DISC_SCALE" for the disc line.
#include <cstdint>
#include "errors/command_error.hpp"
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "inputs/component_records.hpp"

namespace kest::fit {

enum class FitTarget : std::uint8_t { component, C0, C1, C2, C3, DISC_SHIFT, DISC_SCALE };

struct ParameterName {
  FitTarget target = FitTarget::component;
  std::int32_t NLINE = 0;                      // component: the record's count
  ComponentField field = ComponentField::TAU;  // component: TAU, WIDTH, WIDTH2, AMPL, AMPL0, SHIFT

  bool operator==(const ParameterName&) const = default;
  std::string text() const;
};

// The name of a field a fit may move ("TAU", ...); nullptr for the others.
const char* fittable_field_name(ComponentField field);

struct Bounds {
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
};

// One --free argument: NAME or NAME=LO:HI (either side of the colon may be empty: no bound).
struct FreeArgument {
  ParameterName name;
  std::optional<Bounds> bounds;
  std::string argument;  // as given, for error lines
};

// One --tie argument TIED=TARGET or TIED=F*TARGET: TIED keeps F times the value of TARGET (F 1
// for the plain tie). Or one --tie-velocity argument N=M: N.SHIFT keeps the radial velocity of
// M.SHIFT, F = WAVE0 of N / WAVE0 of M, which the check against the records fills in.
struct TieArgument {
  ParameterName tied, target;
  std::string argument;
  double factor = 1;
  bool velocity = false;
};

// One --window argument W1:W2: the samples with W1 <= X <= W2.
struct Window {
  double W1 = 0, W2 = 0;
  std::string argument;
};

// Each parser throws CommandError naming the option and its value.
ParameterName parse_parameter_name(std::string_view text, std::string_view option,
                                   std::string_view value);
FreeArgument parse_free(std::string_view value);
TieArgument parse_tie(std::string_view value);
TieArgument parse_tie_velocity(std::string_view value);
Window parse_window(std::string_view value);

}  // namespace kest::fit

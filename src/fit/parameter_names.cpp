/*
 * Parses the fit's command-line arguments (--free, --tie, --tie-velocity, --window) into parameter
 * names, bounds, ties and windows, and turns a ParameterName back into its text. Names are matched
 * against two fixed tables: the global names first, and otherwise N.FIELD with FIELD taken from
 * the fittable fields. Every parser reports a problem through bad, which throws with the option
 * and the whole value, so no parser returns a partial result.
 */
#include "fit/parameter_names.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "errors/command_error.hpp"

namespace kest::fit {

namespace {

// EPSILON is the field EXTRA1, the limb-darkening coefficient of the shape D.
constexpr std::array<std::pair<ComponentField, const char*>, 7> fittable_fields{{
    {ComponentField::TAU, "TAU"},
    {ComponentField::WIDTH, "WIDTH"},
    {ComponentField::WIDTH2, "WIDTH2"},
    {ComponentField::AMPL, "AMPL"},
    {ComponentField::AMPL0, "AMPL0"},
    {ComponentField::SHIFT, "SHIFT"},
    {ComponentField::EXTRA1, "EPSILON"},
}};

// Both directions try these names first: text() returns one of them for any non-component target,
// and parse_parameter_name matches the whole text against them before looking for a dot.
constexpr std::array<std::pair<FitTarget, const char*>, 6> global_names{{
    {FitTarget::C0, "C0"},
    {FitTarget::C1, "C1"},
    {FitTarget::C2, "C2"},
    {FitTarget::C3, "C3"},
    {FitTarget::DISC_SHIFT, "DISC_SHIFT"},
    {FitTarget::DISC_SCALE, "DISC_SCALE"},
}};

[[noreturn]] void bad(std::string_view option, std::string_view value, const std::string& problem) {
  throw input_error(std::string(option) + " " + std::string(value) + ": " + problem);
}

// The whole text as a finite double; an empty text is no value.
std::optional<double> finite_number(std::string_view text) {
  double v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The checks refuse an empty text, a partial parse such as "1.5x" (end stops short), an
  // out-of-range value, and the inf or nan that from_chars accepts; from_chars also refuses a
  // leading '+' or a space.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

}  // namespace

const char* fittable_field_name(ComponentField field) {
  for (const auto& [f, name] : fittable_fields) {
    if (f == field) return name;
  }
  // nullptr for fields outside the table, such as KIND or SHAPE.
  return nullptr;
}

std::string ParameterName::text() const {
  for (const auto& [t, name] : global_names) {
    if (t == target) return name;
  }
  const char* field_name = fittable_field_name(field);
  // A component name whose field is not fittable prints as N.? instead of passing a null pointer
  // to the string.
  return std::to_string(NLINE) + "." + (field_name != nullptr ? field_name : "?");
}

ParameterName parse_parameter_name(std::string_view text, std::string_view option,
                                   std::string_view value) {
  for (const auto& [t, name] : global_names) {
    if (text == name) return ParameterName{t};
  }
  // Only the first dot splits the text: "2.SHIFT.x" gives the field "SHIFT.x", which matches no
  // name.
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    bad(option, value,
        "'" + std::string(text) + "' is no parameter: write N.FIELD, C0 to C3, DISC_SHIFT or DISC_SCALE");
  }
  const std::string_view count = text.substr(0, dot);
  const std::string_view field = text.substr(dot + 1);
  std::int32_t NLINE = 0;
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), NLINE);
  // The count must be a whole positive int32 with nothing after it; "0", "-1", "+1" and "1a" are
  // refused. Whether the record exists is checked later, against the records.
  if (count.empty() || error != std::errc() || end != count.data() + count.size() || NLINE < 1) {
    bad(option, value, "'" + std::string(count) + "' is no record number (1, 2, ... as LINE shows it)");
  }
  for (const auto& [f, name] : fittable_fields) {
    if (field == name) return ParameterName{FitTarget::component, NLINE, f};
  }
  // bad never returns, so nothing is needed after this call.
  bad(option, value,
      "unknown field '" + std::string(field) + "' (TAU, WIDTH, WIDTH2, AMPL, AMPL0, SHIFT or EPSILON)");
}

FreeArgument parse_free(std::string_view value) {
  const std::string_view option = "--free";
  FreeArgument wanted;
  wanted.argument = std::string(option) + " " + std::string(value);
  // Without '=' the whole value is the name and bounds stays unset; "2.TAU=:" instead sets bounds
  // with both sides infinite.
  const std::size_t equals = value.find('=');
  wanted.name = parse_parameter_name(value.substr(0, equals), option, value);
  if (equals == std::string_view::npos) return wanted;
  const std::string_view range = value.substr(equals + 1);
  const std::size_t colon = range.find(':');
  if (colon == std::string_view::npos) bad(option, value, "bounds must be written LO:HI");
  Bounds b;
  // Each side writes its own member of b, and an empty side keeps the infinite default, so
  // "2.TAU=0:" bounds the value from below only.
  for (const auto& [side, bound] : {std::pair{range.substr(0, colon), &b.lo},
                                    std::pair{range.substr(colon + 1), &b.hi}}) {
    if (side.empty()) continue;
    const std::optional<double> v = finite_number(side);
    if (!v) bad(option, value, "'" + std::string(side) + "' is not a finite number");
    *bound = *v;
  }
  // Equal bounds such as "1:1" are refused as well.
  if (!(b.lo < b.hi)) bad(option, value, "the lower bound must lie below the upper bound");
  wanted.bounds = b;
  return wanted;
}

TieArgument parse_tie(std::string_view value) {
  const std::string_view option = "--tie";
  const std::size_t equals = value.find('=');
  if (equals == std::string_view::npos) {
    bad(option, value, "write TIED=TARGET or TIED=F*TARGET, such as 2.SHIFT=1.SHIFT or 3.AMPL0=2.96*2.AMPL0");
  }
  std::string_view target = value.substr(equals + 1);
  double factor = 1;
  // "3.AMPL0=2.96*2.AMPL0" splits into the factor 2.96 and the target "2.AMPL0"; a zero factor is
  // refused, because the tie would ignore its target.
  if (const std::size_t star = target.find('*'); star != std::string_view::npos) {
    const std::optional<double> f = finite_number(target.substr(0, star));
    if (!f || *f == 0) {
      bad(option, value, "'" + std::string(target.substr(0, star)) + "' is no factor (a finite number other than 0)");
    }
    factor = *f;
    target = target.substr(star + 1);
  }
  TieArgument tie{parse_parameter_name(value.substr(0, equals), option, value),
                  parse_parameter_name(target, option, value), std::string(option) + " " + std::string(value), factor};
  // parse_parameter_name accepts C0 to C3 and the disc names, but a tie accepts only component
  // fields.
  if (tie.tied.target != FitTarget::component || tie.target.target != FitTarget::component) {
    bad(option, value, "only fields of component records (N.FIELD) can be tied");
  }
  // Equality compares target, NLINE and field, so "2.SHIFT=3*2.SHIFT" is refused whatever the
  // factor.
  if (tie.tied == tie.target) bad(option, value, "a parameter cannot be tied to itself");
  return tie;
}

TieArgument parse_tie_velocity(std::string_view value) {
  const std::string_view option = "--tie-velocity";
  const std::size_t equals = value.find('=');
  // Each side names a record and becomes its SHIFT, so a velocity tie always links two SHIFT
  // fields.
  const auto record = [&](std::string_view count) {
    std::int32_t NLINE = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), NLINE);
    if (count.empty() || error != std::errc() || end != count.data() + count.size() || NLINE < 1) {
      bad(option, value, "write N=M, two record numbers (1, 2, ... as LINE shows them), such as 3=2");
    }
    return ParameterName{FitTarget::component, NLINE, ComponentField::SHIFT};
  };
  // With no '=' this call throws the usage line before the split below is reached.
  if (equals == std::string_view::npos) record("");
  TieArgument tie{record(value.substr(0, equals)), record(value.substr(equals + 1)),
                  std::string(option) + " " + std::string(value), 1.0, true};
  if (tie.tied == tie.target) bad(option, value, "a record cannot be tied to itself");
  return tie;
}

Window parse_window(std::string_view value) {
  const std::string_view option = "--window";
  const std::size_t colon = value.find(':');
  const std::optional<double> W1 = finite_number(value.substr(0, colon));
  const std::optional<double> W2 =
      colon == std::string_view::npos ? std::nullopt : finite_number(value.substr(colon + 1));
  if (!W1 || !W2) bad(option, value, "write W1:W2, two wavelengths");
  // Reversed or equal wavelengths are refused, not swapped.
  if (!(*W1 < *W2)) bad(option, value, "W1 must lie below W2");
  return Window{*W1, *W2, std::string(option) + " " + std::string(value)};
}

}  // namespace kest::fit

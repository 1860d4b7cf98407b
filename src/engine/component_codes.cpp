/*
 * Turns the one-character KIND and SHAPE codes into the Kind and Shape enumerations and answers,
 * per enumerator, the questions the run asks of a record: which widths are converted, which shapes
 * have a half width or read WIDTH2 and EXTRA1, and which kinds change the model or set PHALF. The
 * predicates switch over every enumerator without a default, so a new enumerator draws a compiler
 * warning until each rule places it.
 */
#include "engine/component_codes.hpp"

namespace kest {

Kind kind_of(const Code& KIND) {
  // Only the single stored character counts and the match is case-sensitive, so "a" falls to
  // other_emission.
  switch (KIND.chars[0]) {
    case 'A': return Kind::absorption;
    case 'E': return Kind::emission;
    case 'S': return Kind::profile_only;
    case 'I': return Kind::skipped;
    case 'W': return Kind::end_of_list;
    default: return Kind::other_emission;
  }
}

Shape shape_of(const Code& SHAPE) {
  // No case folding happens here; prepare_component turns "v" into "V" before this runs.
  switch (SHAPE.chars[0]) {
    case 'R': return Shape::rotation;
    case 'G': return Shape::gauss;
    case 'L': return Shape::lorentz;
    case 'V': return Shape::voigt;
    case 'M': return Shape::rotation_gauss;
    case 'F': return Shape::exact_voigt;
    case 'D': return Shape::limb_darkened;
    // A lower-case or unknown letter gives none, which a model-changing record then has refused.
    default: return Shape::none;
  }
}

bool width_is_gaussian_sigma(Shape shape) {
  switch (shape) {
    case Shape::gauss:
    case Shape::lorentz:
    case Shape::voigt:
    case Shape::exact_voigt: return true;
    case Shape::rotation:
    case Shape::rotation_gauss:
    case Shape::limb_darkened:
    case Shape::none: return false;
  }
  // Reached only for a value outside the enumerators, which the switch cannot name.
  return false;
}

bool has_half_width(Shape shape) {
  switch (shape) {
    case Shape::voigt:
    case Shape::rotation_gauss:
    case Shape::exact_voigt:
    case Shape::limb_darkened: return true;
    case Shape::rotation:
    case Shape::gauss:
    case Shape::lorentz:
    case Shape::none: return false;
  }
  return false;
}

// The same four shapes, V, M, F and D, that have a half width also read WIDTH2.
bool reads_width2(Shape shape) { return has_half_width(shape); }

bool reads_extra1(Shape shape) { return shape == Shape::limb_darkened; }

bool changes_model(Kind kind) {
  switch (kind) {
    case Kind::absorption:
    case Kind::emission:
    case Kind::other_emission: return true;
    case Kind::profile_only:
    case Kind::skipped:
    case Kind::end_of_list: return false;
  }
  return false;
}

bool sets_half_depth_level(Kind kind) { return kind == Kind::absorption || kind == Kind::emission; }

}  // namespace kest

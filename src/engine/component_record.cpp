/*
 * Gives access to a record's fields by their ComponentField index, copies the held fields of a new
 * record's text over the carried-over record, and carries out the two fixed changes a record
 * undergoes: preparation when it is read and settling when it is applied. line_centre joins SHIFT
 * and WAVE0 for the profile and half-width code.
 */
#include "engine/component_record.hpp"

#include "engine/constants.hpp"

namespace kest {

namespace {

// One template serves both overloads, so the const record yields const REAL* and the other REAL*.
template <class Record>
auto* numeric_field_of(Record& r, ComponentField field) {
  switch (field) {
    case ComponentField::WIDTH: return &r.WIDTH;
    case ComponentField::WIDTH2: return &r.WIDTH2;
    case ComponentField::TAU: return &r.TAU;
    case ComponentField::AMPL: return &r.AMPL;
    case ComponentField::AMPL0: return &r.AMPL0;
    case ComponentField::SHIFT: return &r.SHIFT;
    case ComponentField::WAVE0: return &r.WAVE0;
    case ComponentField::EXTRA1: return &r.EXTRA1;
    case ComponentField::EXTRA2: return &r.EXTRA2;
    case ComponentField::KIND:
    case ComponentField::SHAPE:
    case ComponentField::CODE3:
    case ComponentField::CODE4: break;
  }
  // The cast gives nullptr the pointer type the other returns deduce, which a plain nullptr would
  // not match.
  return static_cast<decltype(&r.WIDTH)>(nullptr);
}

}  // namespace

REAL* numeric_field(ComponentRecord& r, ComponentField field) { return numeric_field_of(r, field); }
const REAL* numeric_field(const ComponentRecord& r, ComponentField field) { return numeric_field_of(r, field); }

Code* code_field(ComponentRecord& r, ComponentField field) {
  switch (field) {
    case ComponentField::KIND: return &r.KIND;
    case ComponentField::SHAPE: return &r.SHAPE;
    case ComponentField::CODE3: return &r.CODE3;
    case ComponentField::CODE4: return &r.CODE4;
    case ComponentField::WIDTH:
    case ComponentField::WIDTH2:
    case ComponentField::TAU:
    case ComponentField::AMPL:
    case ComponentField::AMPL0:
    case ComponentField::SHIFT:
    case ComponentField::WAVE0:
    case ComponentField::EXTRA1:
    case ComponentField::EXTRA2: break;
  }
  return nullptr;
}

void take_held_fields(const ComponentRecord& values, const HeldFields& held, ComponentRecord& record) {
  // Reading from a copy keeps the source values intact even when values and record are the same
  // object.
  ComponentRecord source = values;
  for (std::size_t k = 0; k < component_fields; ++k) {
    if (!held[k]) continue;
    const auto field = static_cast<ComponentField>(k);
    // Each field is either numeric or a code, so exactly one of the two assignments runs for it.
    if (REAL* v = numeric_field(record, field)) *v = *numeric_field(source, field);
    if (Code* c = code_field(record, field)) *c = *code_field(source, field);
  }
}

REAL line_centre(const ComponentRecord& r) {
  // Summed in double and rounded once to REAL.
  return to_real(to_double(r.SHIFT) + to_double(r.WAVE0));
}

void prepare_component(ComponentRecord& r) {
  // Only lower-case "v" is folded; any other lower-case shape letter maps to none.
  if (r.SHAPE == "v") r.SHAPE.assign("V");
  const Shape shape = shape_of(r.SHAPE);
  if (shape == Shape::rotation) {
    // For example v sin i 30 km/s at WAVE0 6000 gives 30 * 6000 / 300000 = 0.6 in wavelength
    // units.
    r.WIDTH = to_real(to_double(r.WIDTH) * to_double(r.WAVE0) * to_double(inverse_light_speed_real));
  } else if (width_is_gaussian_sigma(shape)) {
    // Sigma 2 gives 1/(2 * 4) = 0.125; sigma 0 divides by zero, which the caller's FaultWatch
    // reports.
    r.WIDTH = to_real(1.0 / (2.0 * to_double(r.WIDTH) * to_double(r.WIDTH)));
  }
}

void settle_component(ComponentRecord& r, const VoigtLimits& limits) {
  if (kind_of(r.KIND) == Kind::absorption) {
    r.AMPL = 0.0f;
    r.AMPL0 = r.TAU;
  }
  if (shape_of(r.SHAPE) == Shape::voigt) {
    // VHI is tested after VLO, so with VLO above VHI a ratio below both ends as L.
    if (r.WIDTH2 < limits.VLO) r.SHAPE.assign("G");
    if (r.WIDTH2 > limits.VHI) r.SHAPE.assign("L");
  }
}

}  // namespace kest

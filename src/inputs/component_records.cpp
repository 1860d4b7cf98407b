#include "inputs/component_records.hpp"

#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

namespace {

std::array<ReadItem, COMPONENT_FIELDS> items_of(ComponentRecord& r) {
  return {r.KIND, r.SHAPE, r.CODE3, r.WIDTH, r.WIDTH2, r.TAU, r.AMPL, r.AMPL0, r.SHIFT,
          r.CODE4, r.WAVE0, r.EXTRA1, r.EXTRA2};
}

template <class Record>
auto* numeric_field(Record& r, ComponentField field) {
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
    default: break;
  }
  return static_cast<decltype(&r.WIDTH)>(nullptr);
}

Code* code_field(ComponentRecord& r, ComponentField field) {
  switch (field) {
    case ComponentField::KIND: return &r.KIND;
    case ComponentField::SHAPE: return &r.SHAPE;
    case ComponentField::CODE3: return &r.CODE3;
    case ComponentField::CODE4: return &r.CODE4;
    default: return nullptr;
  }
}

// Copies the fields the text holds over the record.
void take_held_fields(const ComponentText& text, ComponentRecord& r) {
  ComponentRecord values = text.values;
  for (std::size_t k = 0; k < COMPONENT_FIELDS; ++k) {
    const auto field = static_cast<ComponentField>(k);
    if (!text.holds(field)) continue;
    if (REAL* v = numeric_field(r, field)) *v = *numeric_field(values, field);
    if (Code* c = code_field(r, field)) *c = *code_field(values, field);
  }
}

}  // namespace

REAL* NUMERIC_FIELD(ComponentRecord& r, ComponentField field) { return numeric_field(r, field); }
const REAL* NUMERIC_FIELD(const ComponentRecord& r, ComponentField field) {
  return numeric_field(r, field);
}

void READ_COMPONENT_RECORD(int unit, ComponentRecord& r) {
  const std::array<ReadItem, COMPONENT_FIELDS> items = items_of(r);
  READ_LIST_WITH_SPANS(unit, items, {});
}

std::vector<ComponentText> READ_COMPONENT_TEXTS() {
  const int unit = COMPONENT_FILE.unit;
  std::vector<ComponentText> texts;
  std::int32_t NLINE = 0;
  while (!AT_END(unit)) {
    ComponentText text;
    const std::array<ReadItem, COMPONENT_FIELDS> items = items_of(text.values);
    READ_LIST_WITH_SPANS(unit, items, text.spans);
    text.NLINE = NEXT_RECORD_COUNT(NLINE);
    NLINE = text.NLINE;
    const bool last = text.values.KIND == "W" && text.holds(ComponentField::KIND);
    texts.push_back(text);
    if (last) break;
  }
  return texts;
}

ResolvedComponents RESOLVE_COMPONENTS(const std::vector<ComponentText>& texts, const VoigtLimits& limits) {
  ResolvedComponents resolved;
  ComponentRecord current;
  for (const ComponentText& text : texts) {
    take_held_fields(text, current);
    {
      const FaultWatch watch;
      PREPARE_COMPONENT(current);
      resolved.fault = watch.fault();
    }
    if (resolved.fault != FpFault::NONE) {
      resolved.fault_NLINE = text.NLINE;
      break;
    }
    if (current.KIND == "I") continue;
    if (current.KIND == "W") break;
    const bool refused = UNKNOWN_SHAPE(current);
    if (!refused) SETTLE_COMPONENT(current, limits);
    resolved.applied.push_back({text.NLINE, current});
    if (refused) break;
  }
  return resolved;
}

}  // namespace kest

#pragma once
// The component records that follow the header of fsm.txt. main10 reads them one at a time
// between applications (read_component_record); a companion command reads them all at once as
// texts (where each value stands, for a fit that rewrites values in place), which the engine
// resolves into the records the run applies (resolve_components).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component_sequence.hpp"
#include "record_io/record_context.hpp"
#include "record_io/statement_items.hpp"

namespace kest {

// Reads the next record's fields from the unit with one list-directed statement; fields the
// statement does not reach keep their values.
void read_component_record(RecordContext& context, int unit, ComponentRecord& r);

// One component record as its text gives it.
struct ComponentText {
  RecordText text;  // its count, the values of the fields it holds and which it holds
  std::array<ValueSpan, component_fields> spans;  // where each field's value stands in fsm.txt
  // The record's label: what its last line holds after the 13th value, blanks trimmed ("H-alpha,
  // Voigt absorption"); main10 never reads it. Empty when there is none.
  std::string label;

  bool holds(ComponentField field) const { return text.held[static_cast<std::size_t>(field)]; }
  const ComponentRecord& values() const { return text.values; }
  std::int32_t NLINE() const { return text.NLINE; }
};

// Reads the component records that follow the header of fsm.txt (open on its unit after
// read_fsm_header) up to the end of the file, or up to and including the first of kind W.
std::vector<ComponentText> read_component_texts(RecordContext& context);

// The texts as the engine resolves them.
std::vector<RecordText> record_texts_of(const std::vector<ComponentText>& texts);

}  // namespace kest

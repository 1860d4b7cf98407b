#pragma once
// The component records that follow the header of fsm.txt. main10 reads them one at a time
// between applications (READ_COMPONENT_RECORD); a companion command reads them all at once as
// texts (where each value stands, for a fit that rewrites values in place) and resolves the
// records the run would apply, with the run's carry-over of fields from record to record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/component_record.hpp"
#include "engine/fp_faults.hpp"
#include "record_io/statement_items.hpp"

namespace kest {

// The 13 fields of a component record, in the order of the record.
enum class ComponentField : std::uint8_t {
  KIND, SHAPE, CODE3, WIDTH, WIDTH2, TAU, AMPL, AMPL0, SHIFT, CODE4, WAVE0, EXTRA1, EXTRA2
};
inline constexpr std::size_t COMPONENT_FIELDS = 13;

// The REAL variable of a numeric field; nullptr for the one-character fields.
REAL* NUMERIC_FIELD(ComponentRecord& r, ComponentField field);
const REAL* NUMERIC_FIELD(const ComponentRecord& r, ComponentField field);

// The count of the record after the one counted NLINE: every record read counts, and past the
// INTEGER range the count wraps around instead of overflowing.
constexpr std::int32_t NEXT_RECORD_COUNT(std::int32_t NLINE) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(NLINE) + 1u);
}

// Reads the next record's fields from the unit with one list-directed statement; fields the
// statement does not reach keep their values.
void READ_COMPONENT_RECORD(int unit, ComponentRecord& r);

// One component record as its text gives it.
struct ComponentText {
  std::int32_t NLINE = 0;   // its count from the first record, as the console's LINE shows it
  ComponentRecord values;   // the values of the fields the text holds (the others are zero)
  std::array<ValueSpan, COMPONENT_FIELDS> spans;  // where each field's value stands in fsm.txt

  bool holds(ComponentField field) const { return spans[static_cast<std::size_t>(field)].assigned(); }
};

// Reads the component records that follow the header of fsm.txt (open on its unit after
// READ_FSM_HEADER) up to the end of the file, or up to and including the first of kind W.
std::vector<ComponentText> READ_COMPONENT_TEXTS();

// A record main10 applies (kind other than I and W), as the run makes it before its profile.
struct ResolvedComponent {
  std::int32_t NLINE = 0;
  ComponentRecord settled;  // prepared, and settled unless its shape is unknown
};

struct ResolvedComponents {
  std::vector<ResolvedComponent> applied;
  // A floating-point fault while a record was prepared (a zero Gaussian width), and its count.
  FpFault fault = FpFault::NONE;
  std::int32_t fault_NLINE = 0;
};

// The records main10 would apply, in order: each record starts from the fields the record
// before it left (as the run prepared and settled them), takes the fields its text holds, and
// is prepared; records of kind I are skipped, the list ends at kind W, and after a record that
// the run would refuse (an unknown shape) or a fault.
ResolvedComponents RESOLVE_COMPONENTS(const std::vector<ComponentText>& texts, const VoigtLimits& limits);

}  // namespace kest

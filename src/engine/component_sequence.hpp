#pragma once
// The run's rules for its component records, written once. Each record read takes the fields
// its text holds over those the record before left (carry-over), is prepared and counted; a
// record of kind I is skipped, one of kind W ends the list; every other record is settled and
// applied, unless it is refused. main10 reads a record, hands it to the sequence and acts on
// the answer before it reads the next; a companion command resolves a whole list of record
// texts at once with resolve_components.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/component_record.hpp"
#include "engine/fp_faults.hpp"

namespace kest {

// Why the run refuses to apply a record (it shows its LINE, writes its error report and stops):
// a record that would change the model with a shape that has no profile; a record of shape D
// whose limb-darkening coefficient EXTRA1 lies outside 0 to 1 (or is no number).
enum class Refusal : std::uint8_t { none, unknown_shape, epsilon_outside };

// A record as the run applies it.
struct Component {
  std::int32_t NLINE = 0;   // its count, as the console's LINE shows it
  ComponentRecord settled;  // prepared, and settled unless refused
  Kind kind = Kind::emission;
  Shape shape = Shape::none;  // after the Voigt limits
  Refusal refusal = Refusal::none;
};

// The count of the record after the one counted NLINE: every record read counts, and past the
// INTEGER range the count wraps around instead of overflowing.
constexpr std::int32_t next_record_count(std::int32_t NLINE) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(NLINE) + 1u);
}

class ComponentSequence {
 public:
  enum class Action : std::uint8_t { skip, end, apply };
  struct Step {
    Action action = Action::skip;
    Component component;          // apply: the record to apply (or refuse)
    FpFault fault = FpFault::none;  // a fault while the record was prepared (main10 traps it)
  };

  explicit ComponentSequence(VoigtLimits limits) : limits_(limits) {}

  // The record the next read fills: the fields its text holds replace those the record before
  // left, as prepared and settled.
  ComponentRecord& record() { return record_; }
  std::int32_t NLINE() const { return NLINE_; }

  // Prepares the record just read, counts it, and says what the run does with it. A record of
  // kind I is skipped and one of kind W ends the list, both after their preparation; any other
  // record is settled (unless refused) and handed back for the run to apply. After a fault in
  // the preparation the step says so and the record is not counted.
  Step next();

 private:
  VoigtLimits limits_;
  ComponentRecord record_;
  std::int32_t NLINE_ = 0;
};

// A record's text: its count and the values of the fields it holds.
struct RecordText {
  std::int32_t NLINE = 0;
  ComponentRecord values;  // the held fields' values (the others are zero)
  HeldFields held{};
};

struct ResolvedComponents {
  std::vector<Component> applied;  // in order; the last one may be refused
  // A floating-point fault while a record was prepared (a zero Gaussian width), and its count.
  FpFault fault = FpFault::none;
  std::int32_t fault_NLINE = 0;

  // The list ends early at a refused record or a fault: main10 stops there.
  bool stops_the_run() const {
    return fault != FpFault::none || (!applied.empty() && applied.back().refusal != Refusal::none);
  }
};

// The records main10 would apply, in order, from the texts of all records: the list ends at
// kind W, after a refused record or at a fault.
ResolvedComponents resolve_components(std::span<const RecordText> texts, const VoigtLimits& limits);

}  // namespace kest

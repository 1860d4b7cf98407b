/*
 * Steps the component records one at a time and resolves a whole list of them. next prepares the
 * current record under a fault watch, counts it, and decides skip, end or apply, with a refusal
 * check before settling. resolve_components feeds each text into the sequence's record, so unheld
 * fields keep what the previous record left, and stops at a fault, W, or a refused record.
 */
#include "engine/component_sequence.hpp"

namespace kest {

namespace {

Refusal refusal_of(Kind kind, Shape shape, const ComponentRecord& r) {
  if (changes_model(kind) && shape == Shape::none) return Refusal::unknown_shape;
  // The negated range test also refuses a NaN EXTRA1, since every comparison with NaN is false.
  if (reads_extra1(shape) && !(r.EXTRA1 >= 0.0f && r.EXTRA1 <= 1.0f)) return Refusal::epsilon_outside;
  return Refusal::none;
}

}  // namespace

ComponentSequence::Step ComponentSequence::next() {
  Step step;
  {
    // The watch covers only the preparation, so a fault raised elsewhere earlier is cleared and
    // not blamed on this record.
    const FaultWatch watch;
    prepare_component(record_);
    step.fault = watch.fault();
  }
  // A fault returns before counting, with the default action skip.
  if (step.fault != FpFault::none) return step;
  NLINE_ = next_record_count(NLINE_);
  const Kind kind = kind_of(record_.KIND);
  if (kind == Kind::skipped) return step;
  if (kind == Kind::end_of_list) {
    step.action = Action::end;
    return step;
  }
  step.action = Action::apply;
  Component& c = step.component;
  c.NLINE = NLINE_;
  c.kind = kind;
  c.refusal = refusal_of(kind, shape_of(record_.SHAPE), record_);
  // A refused record is not settled, but is still handed back so the run can report it.
  if (c.refusal == Refusal::none) settle_component(record_, limits_);
  c.settled = record_;
  // Taken after settling, so a V turned into G or L reads as that shape.
  c.shape = shape_of(record_.SHAPE);
  return step;
}

ResolvedComponents resolve_components(std::span<const RecordText> texts, const VoigtLimits& limits) {
  ResolvedComponents resolved;
  ComponentSequence sequence(limits);
  for (const RecordText& text : texts) {
    take_held_fields(text.values, text.held, sequence.record());
    ComponentSequence::Step step = sequence.next();
    if (step.fault != FpFault::none) {
      resolved.fault = step.fault;
      resolved.fault_NLINE = text.NLINE;
      break;
    }
    if (step.action == ComponentSequence::Action::skip) continue;
    if (step.action == ComponentSequence::Action::end) break;
    const bool refused = step.component.refusal != Refusal::none;
    resolved.applied.push_back(std::move(step.component));
    // The refused component is kept as the last entry before the list stops.
    if (refused) break;
  }
  return resolved;
}

}  // namespace kest

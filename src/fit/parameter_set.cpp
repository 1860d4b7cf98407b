/*
 * Checks the --free and --tie requests against the run inputs and builds the ParameterSet a fit
 * moves. Each parameter gets the place of its value in fsm.txt and its start value; a free
 * parameter also gets its bounds, and a tie gets its chain's end, the product of the chain's
 * factors and the free parameter or fixed value the chain ends at. Checker::check handles the free
 * arguments first, so ties can find free targets by index, then the ties, then links each tie to
 * the tie that sets its target, and checks amplitude effects last. values_at turns a fit's
 * coordinates into the values the model reads, rounding REAL parameters and following ties link by
 * link.
 */
#include "fit/parameter_set.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "engine/component_profile.hpp"
#include "fit/continuum_basis.hpp"
#include "errors/command_error.hpp"

namespace kest::fit {

namespace {

// The limb-darkening coefficient of the shape D lies from 0 to 1 (main10 refuses a record with
// one beyond): its bounds by default and the widest it may be given.
constexpr Bounds epsilon_bounds{0.0, 1.0};

// Nine significant digits, for the error lines.
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// The REAL values nearest inside the bounds: a value between them, rounded to REAL, stays
// between them.
// Bounds beyond the REAL range bound nothing.
Bounds real_bounds_within(const Bounds& b) {
  Bounds r = b;
  const double largest = static_cast<double>(FLT_MAX);
  // A bound beyond FLT_MAX would round to an infinite REAL, so it is dropped.
  if (b.lo < -largest) r.lo = -INFINITY;
  if (b.hi > largest) r.hi = INFINITY;
  if (std::isfinite(r.lo)) {
    r.lo = to_double(to_real(b.lo));
    // Rounding to nearest can move a bound outward; a step toward the inside brings it back. For
    // example hi = 0.1 rounds to the float 0.1000000015, above 0.1, so hi becomes the float just
    // below it, while lo = 0.1 keeps that float.
    if (r.lo < b.lo) r.lo = to_double(std::nextafter(to_real(b.lo), INFINITY));
  }
  if (std::isfinite(r.hi)) {
    r.hi = to_double(to_real(b.hi));
    if (r.hi > b.hi) r.hi = to_double(std::nextafter(to_real(b.hi), -INFINITY));
  }
  return r;
}

std::string code_text(const Code& c) {
  std::string text = "'";
  text += c.view();
  text += '\'';
  return text;
}

// Why records from some point on are not applied.
std::string list_end(const RunInputs& in) {
  const ResolvedComponents& r = in.components;
  // The reasons are tried in order: a fault while a record is prepared, then a refusal on the last
  // applied component, then the first record whose own KIND is W.
  if (r.fault != FpFault::none) {
    return "main10 ends at record " + std::to_string(r.fault_NLINE) +
           " (a floating-point fault while the record is prepared)";
  }
  // Only the last applied component is looked at for a refusal.
  if (!r.applied.empty()) {
    const Component& last = r.applied.back();
    switch (last.refusal) {
      case Refusal::unknown_shape:
        return "main10 ends at record " + std::to_string(last.NLINE) + " (unknown shape code " +
               code_text(last.settled.SHAPE) + ")";
      case Refusal::epsilon_outside:
        return "main10 ends at record " + std::to_string(last.NLINE) + " (its limb-darkening coefficient " +
               number(to_double(last.settled.EXTRA1)) + " lies outside 0 to 1)";
      case Refusal::none: break;
    }
  }
  // Only a KIND the record's text holds itself counts here; a carried-over W is not looked for.
  for (const ComponentText& t : in.texts) {
    if (t.holds(ComponentField::KIND) && kind_of(t.values().KIND) == Kind::end_of_list) {
      return "the component list ends at record " + std::to_string(t.NLINE()) + " (kind W)";
    }
  }
  return "the component list ends before it";
}

// The kind of each record as main10 reads it: the text's, or the one carried over.
Kind kind_as_read(const RunInputs& in, std::int32_t NLINE) {
  Code KIND;
  // KIND carries over: the loop keeps the latest KIND held up to and including record NLINE. With
  // 1 "A", 2 holding none and 3 "I", record 2 reads as an absorption.
  for (const ComponentText& t : in.texts) {
    if (t.holds(ComponentField::KIND)) KIND = t.values().KIND;
    if (t.NLINE() == NLINE) break;
  }
  return kind_of(KIND);
}

// Holds references to the request and the inputs, so it must not outlive either; each
// check_parameters call builds its own.
class Checker {
 public:
  Checker(const FitRequest& request, const RunInputs& in) : request_(request), in_(in) {}

  ParameterSet check() {
    ParameterSet set;
    for (const FreeArgument& wanted : request_.free) {
      // A name given twice, whether as free or tied, is refused before anything else about it.
      expect_unnamed(wanted.name, wanted.argument, set);
      FreeParameter p;
      p.name = wanted.name;
      p.argument = wanted.argument;
      p.span = check_parameter(wanted.name, wanted.argument);
      // The start value is the field's own value in fsm.txt; check_parameter has already required
      // the text to hold the field.
      p.start = value_in_inputs(in_, wanted.name);
      // EPSILON always gets bounds within 0:1, even when none are given; other parameters get the
      // given bounds or the infinite default.
      if (is_epsilon(p.name)) {
        p.bounds = epsilon_bounds_of(wanted);
      } else if (wanted.bounds) {
        p.bounds = *wanted.bounds;
      }
      // The start is compared with the bounds as given, before they are narrowed: --free 1.TAU=2:3
      // with TAU at 1 is refused.
      if (!(p.bounds.lo <= p.start && p.start <= p.bounds.hi)) {
        fail(wanted.argument, "the start value " + number(p.start) + " lies outside the bounds");
      }
      // The disc parameters are not REAL, so their bounds stay as given; the others are narrowed
      // so that a value within them, rounded to REAL, stays within them.
      if (is_real_parameter(p.name)) p.bounds = real_bounds_within(p.bounds);
      set.free.push_back(p);
    }
    for (const TieArgument& tie : request_.ties) {
      expect_unnamed(tie.tied, tie.argument, set);
      TiedParameter t;
      t.name = tie.tied;
      t.argument = tie.argument;
      t.span = check_parameter(tie.tied, tie.argument);
      // The target is checked as well, so it exists and stands alone in fsm.txt.
      check_parameter(tie.target, tie.argument);
      t.start = value_in_inputs(in_, tie.tied);
      // chain_end sets t.factor to the product of the factors along the chain and returns the name
      // the chain ends at.
      t.target = chain_end(tie, t.factor);
      t.fixed_value = value_in_inputs(in_, t.target);
      // All free parameters are known by now; when the chain end is none of them, the tie follows
      // fixed_value, the end's value in fsm.txt.
      for (std::size_t k = 0; k < set.free.size(); ++k) {
        if (set.free[k].name == t.target) t.free_index = k;
      }
      set.tied.push_back(t);
    }
    // request_.ties[k] matches set.tied[k] because every tie was pushed in order. via points at
    // the tie whose tied name is this tie's target, so that values_at can follow a chain one link
    // at a time using own_factor.
    for (std::size_t k = 0; k < set.tied.size(); ++k) {
      const TieArgument& tie = request_.ties[k];
      set.tied[k].own_factor = factor_of(tie);
      for (std::size_t v = 0; v < set.tied.size(); ++v) {
        if (set.tied[v].name == tie.target) set.tied[k].via = v;
      }
    }
    // A request made only of ties is refused.
    if (set.free.empty()) throw input_error("no free parameter: name at least one with --free");
    // The amplitude checks come last because whether TAU moves depends on every free and tied
    // argument.
    for (const FreeParameter& p : set.free) check_amplitude_effect(p.name, p.argument);
    for (const TiedParameter& t : set.tied) check_amplitude_effect(t.name, t.argument);
    return set;
  }

 private:
  [[noreturn]] static void fail(const std::string& argument, const std::string& problem) {
    throw input_error(argument + ": " + problem);
  }

  static bool is_epsilon(const ParameterName& name) {
    return name.target == FitTarget::component && name.field == ComponentField::EXTRA1;
  }

  // EPSILON's bounds: a side left out is 0 or 1; a side given beyond them is refused.
  static Bounds epsilon_bounds_of(const FreeArgument& wanted) {
    // For example "1.EPSILON=0.2:" gives 0.2:1, "=:1.5" is refused, and "=1:" becomes 1:1, which
    // the check of lo < hi then refuses.
    if (!wanted.bounds) return epsilon_bounds;
    Bounds b = *wanted.bounds;
    if (std::isinf(b.lo)) b.lo = epsilon_bounds.lo;
    if (std::isinf(b.hi)) b.hi = epsilon_bounds.hi;
    if (b.lo < epsilon_bounds.lo || b.hi > epsilon_bounds.hi) {
      fail(wanted.argument, "the bounds of " + wanted.name.text() +
                                " must lie within 0:1 (main10 refuses a limb-darkening coefficient beyond them)");
    }
    if (!(b.lo < b.hi)) fail(wanted.argument, "the lower bound must lie below the upper bound");
    return b;
  }

  void expect_unnamed(const ParameterName& name, const std::string& argument, const ParameterSet& set) const {
    for (const FreeParameter& p : set.free) {
      // ParameterName equality is used, so "2.TAU" given twice is found whatever its bounds.
      if (p.name == name) fail(argument, name.text() + " is already free (" + p.argument + ")");
    }
    for (const TiedParameter& t : set.tied) {
      if (t.name == name) fail(argument, name.text() + " is already tied (" + t.argument + ")");
    }
  }

  // The factor of one tie: its own, or for a velocity tie WAVE0 of the tied record over WAVE0 of
  // the target's (both applied: check_parameter has seen them).
  double factor_of(const TieArgument& tie) const {
    if (!tie.velocity) return tie.factor;
    // With WAVE0 5000 for the tied record and 4000 for the target, the factor is 1.25, so
    // SHIFT/WAVE0 and with it the velocity is the same for both.
    const double tied = to_double(applied(tie.tied.NLINE)->settled.WAVE0);
    const double target = to_double(applied(tie.target.NLINE)->settled.WAVE0);
    if (target == 0) fail(tie.argument, "record " + std::to_string(tie.target.NLINE) + " has WAVE0 0: it has no velocity");
    return tied / target;
  }

  // Follows the ties from tie.target on, multiplying their factors into `factor`; a chain that
  // comes back is a cycle.
  ParameterName chain_end(const TieArgument& tie, double& factor) const {
    ParameterName at = tie.target;
    factor = factor_of(tie);
    // A chain longer than the number of ties must visit a name twice, so this bound also catches a
    // loop that never returns to tie.tied, such as A=B, B=C, C=B entered from A.
    for (std::size_t steps = 0; steps <= request_.ties.size(); ++steps) {
      const auto next = std::find_if(request_.ties.begin(), request_.ties.end(),
                                     [&](const TieArgument& t) { return t.tied == at; });
      if (next == request_.ties.end()) return at;
      // A chain that comes back to the tied name itself is refused at once.
      if (next->target == tie.tied) fail(tie.argument, "the ties make a cycle");
      // Every intermediate target is checked as well, and its factor is multiplied in.
      check_parameter(next->target, next->argument);
      factor *= factor_of(*next);
      at = next->target;
    }
    fail(tie.argument, "the ties make a cycle");
  }

  // nullptr when record NLINE is not among the applied components.
  const Component* applied(std::int32_t NLINE) const {
    for (const Component& c : in_.components.applied) {
      if (c.NLINE == NLINE) return &c;
    }
    return nullptr;
  }

  // Checks that the parameter exists, changes the model and stands alone in the text of
  // fsm.txt; returns where it stands.
  ValueSpan check_parameter(const ParameterName& name, const std::string& argument) const {
    const std::string what = name.text();
    ValueSpan span;
    switch (name.target) {
      case FitTarget::C0: span = in_.header.spans.C0; break;
      case FitTarget::C1: span = in_.header.spans.C1; break;
      case FitTarget::C2: span = in_.header.spans.C2; break;
      case FitTarget::C3: span = in_.header.spans.C3; break;
      case FitTarget::DISC_SHIFT:
      case FitTarget::DISC_SCALE:
        // The disc parameters are refused when the disc mode puts the line neither before nor
        // after the components.
        if (!in_.header.disc.before_components() && !in_.header.disc.after_components()) {
          fail(argument, what + " has no effect: fsm.txt has no disc line (disc mode " +
                             code_text(in_.header.disc.DISC_MODE) + ")");
        }
        span = name.target == FitTarget::DISC_SHIFT ? in_.header.spans.DISC_SHIFT
                                                    : in_.header.spans.DISC_SCALE;
        break;
      case FitTarget::component: span = check_component(name, argument); break;
    }
    // The value is rewritten at its span, so it must be written in fsm.txt and not through a
    // repeat count shared with other values.
    if (!span.assigned()) fail(argument, "fsm.txt does not hold a value for " + what);
    if (span.repeated) {
      fail(argument, "fsm.txt gives " + what + " by a repeat (r*value), which cannot be rewritten alone");
    }
    return span;
  }

  ValueSpan check_component(const ParameterName& name, const std::string& argument) const {
    const std::string what = name.text();
    const std::int32_t N = name.NLINE;
    // The parser already ensures N >= 1, so once N does not exceed the count, N - 1 indexes texts.
    if (static_cast<std::size_t>(N) > in_.texts.size()) {
      fail(argument, "there is no record " + std::to_string(N) + " (fsm.txt holds " +
                         std::to_string(in_.texts.size()) + " component records)");
    }
    const ComponentText& text = in_.texts[static_cast<std::size_t>(N - 1)];
    const Component* c = applied(N);
    if (c == nullptr) {
      const Kind kind = kind_as_read(in_, N);
      if (kind == Kind::skipped) fail(argument, "record " + std::to_string(N) + " is of kind I: main10 skips it");
      if (kind == Kind::end_of_list) fail(argument, "record " + std::to_string(N) + " is of kind W: it ends the list");
      fail(argument, "record " + std::to_string(N) + " is not applied: " + list_end(in_));
    }
    const ComponentRecord& r = c->settled;
    // An EPSILON written in the record's own text but outside 0 to 1 is reported with its value;
    // other refused records get the general reason below.
    if (c->refusal == Refusal::epsilon_outside && name.field == ComponentField::EXTRA1 &&
        text.holds(ComponentField::EXTRA1)) {
      fail(argument, "the start value " + number(to_double(r.EXTRA1)) +
                         " lies outside 0 to 1 (main10 stops at record " + std::to_string(N) +
                         " with LIMB DARKENING ... OUTSIDE 0 TO 1)");
    }
    if (c->refusal != Refusal::none) {
      fail(argument, "record " + std::to_string(N) + " is not applied: " + list_end(in_));
    }
    // A kind S record does not change the model.
    if (c->kind == Kind::profile_only) {
      fail(argument, "record " + std::to_string(N) + " is of kind S: it does not change the model");
    }
    const bool absorption = c->kind == Kind::absorption;
    if (absorption && (name.field == ComponentField::AMPL || name.field == ComponentField::AMPL0)) {
      fail(argument, what + " has no effect on an absorption (kind A)");
    }
    if (name.field == ComponentField::EXTRA1 && !reads_extra1(c->shape)) {
      fail(argument, what + " has no effect on shape " + code_text(r.SHAPE) + " (only the shape D reads it)");
    }
    if (name.field == ComponentField::WIDTH2 && !reads_width2(c->shape)) {
      // switched is true when the text asks for V or v but the applied shape differs, so the
      // message can say why WIDTH2 is not read.
      const bool switched =
          text.holds(ComponentField::SHAPE) && (text.values().SHAPE == "V" || text.values().SHAPE == "v");
      fail(argument, what + " has no effect on shape " + code_text(r.SHAPE) +
                         (switched ? " (a Voigt record whose damping ratio lies outside the limits of VoigtFtn.txt)" : ""));
    }
    // A value carried over from an earlier record has no span of its own in this record to
    // rewrite.
    if (!text.holds(name.field)) {
      fail(argument, "the text of record " + std::to_string(N) + " does not hold " +
                         fittable_field_name(name.field) + " (it carries over from an earlier record)");
    }
    // spans is indexed by the field's enumerator value.
    return text.spans[static_cast<std::size_t>(name.field)];
  }

  // An emission's AMPL acts while TAU is nonzero, AMPL0 while TAU is zero; a TAU that the fit
  // moves is taken as nonzero.
  void check_amplitude_effect(const ParameterName& name, const std::string& argument) const {
    // Only the emission amplitudes are checked here; check_component has already refused AMPL and
    // AMPL0 on an absorption.
    if (name.target != FitTarget::component) return;
    if (name.field != ComponentField::AMPL && name.field != ComponentField::AMPL0) return;
    const ParameterName tau{FitTarget::component, name.NLINE, ComponentField::TAU};
    const bool tau_moves =
        std::any_of(request_.free.begin(), request_.free.end(), [&](const FreeArgument& f) { return f.name == tau; }) ||
        std::any_of(request_.ties.begin(), request_.ties.end(), [&](const TieArgument& t) { return t.tied == tau; });
    // applied() finds the record, since check_parameter ran for every free and tied name first.
    // With TAU 0 and not moving, AMPL is refused and AMPL0 kept; with TAU free, AMPL0 is refused.
    const bool tau_zero = !tau_moves && applied(name.NLINE)->settled.TAU == 0.0f;
    if (name.field == ComponentField::AMPL && tau_zero) {
      fail(argument, name.text() + " has no effect while TAU is zero (AMPL0 acts then)");
    }
    if (name.field == ComponentField::AMPL0 && !tau_zero) {
      fail(argument, name.text() + " has no effect while TAU is not zero" +
                         (tau_moves ? std::string(" (TAU is free or tied)") : std::string()));
    }
  }

  const FitRequest& request_;
  const RunInputs& in_;
};

}  // namespace

bool is_real_parameter(const ParameterName& name) {
  // DISC_SHIFT and DISC_SCALE are doubles; every other parameter is read as REAL.
  return name.target != FitTarget::DISC_SHIFT && name.target != FitTarget::DISC_SCALE;
}

double value_as_read(const FreeParameter& p, double v) {
  // A REAL parameter not marked centred is rounded to REAL; otherwise v is returned unchanged.
  return is_real_parameter(p.name) && !p.centred ? to_double(to_real(v)) : v;
}

double value_in_inputs(const RunInputs& in, const ParameterName& name) {
  switch (name.target) {
    case FitTarget::C0: return in.header.continuum.C0;
    case FitTarget::C1: return in.header.continuum.C1;
    case FitTarget::C2: return in.header.continuum.C2;
    case FitTarget::C3: return in.header.continuum.C3;
    case FitTarget::DISC_SHIFT: return in.header.disc.DISC_SHIFT;
    case FitTarget::DISC_SCALE: return in.header.disc.DISC_SCALE;
    case FitTarget::component: break;
  }
  // at() throws std::out_of_range for a record number beyond the texts.
  const ComponentText& text = in.texts.at(static_cast<std::size_t>(name.NLINE - 1));
  return to_double(*numeric_field(text.values(), name.field));
}

bool values_at(const ParameterSet& set, std::span<const double> coordinates, PointValues& values) {
  std::vector<double> converted;
  // With centring active, the coordinates are first converted to parameter values by values_of.
  if (set.centred.active) converted = values_of(set, coordinates);
  const std::span<const double> x = set.centred.active ? std::span<const double>(converted) : coordinates;
  values.free.resize(set.free.size());
  values.tied.resize(set.tied.size());
  for (std::size_t j = 0; j < set.free.size(); ++j) {
    const double v = x[j];
    // A non-finite value, or a REAL parameter beyond FLT_MAX such as 3.4e39, makes the point
    // unusable; values is then only partly filled.
    if (!std::isfinite(v)) return false;
    if (is_real_parameter(set.free[j].name)) {
      if (std::fabs(v) > static_cast<double>(FLT_MAX)) return false;
      values.free[j] = to_double(to_real(v));
    } else {
      values.free[j] = v;
    }
  }
  // Each tie's value from the value of the parameter it names, as the model reads that one, so
  // that every link of a chain holds as the model reads it: 3.AMPL0=3*2.AMPL0 with 2.AMPL0 tied
  // in turn is three times 2.AMPL0's REAL. The chains are short and free of cycles.
  std::vector<bool> done(set.tied.size(), false);
  bool ok = true;
  // done memoises each tie: a tie follows via first, then its free parameter, then its fixed
  // value, so a chain is evaluated once from its end.
  const auto value_of = [&](const auto& self, std::size_t t) -> double {
    if (done[t]) return values.tied[t];
    const TiedParameter& tie = set.tied[t];
    const double base = tie.via ? self(self, *tie.via) : tie.free_index ? values.free[*tie.free_index] : tie.fixed_value;
    const double v = tie.own_factor * base;
    // ok stays false once set, so every tie computed after an overflow is stored as 0 and the
    // whole call returns false.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(FLT_MAX)) ok = false;
    values.tied[t] = ok ? to_double(to_real(v)) : 0.0;  // ties join component fields, all REAL
    done[t] = true;
    return values.tied[t];
  };
  for (std::size_t t = 0; t < set.tied.size(); ++t) value_of(value_of, t);
  return ok;
}

ParameterSet check_parameters(const FitRequest& request, const RunInputs& inputs) {
  return Checker(request, inputs).check();
}

}  // namespace kest::fit

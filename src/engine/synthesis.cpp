#include "engine/synthesis.hpp"

#include <utility>

#include "engine/model_update.hpp"

namespace kest {

Synthesis::Synthesis(std::vector<REAL> X, std::vector<REAL> CONT, VoigtLimits limits)
    : X_(std::move(X)), CONT_(std::move(CONT)), MODEL_(CONT_), limits_(limits) {}

FpFault Synthesis::ADD_DISC_LINE(const DiscLine& disc) {
  const FaultWatch watch;
  kest::ADD_DISC_LINE(disc, X_, MODEL_);
  return watch.fault();
}

ComponentOutcome Synthesis::APPLY_COMPONENT(ComponentRecord& r, HalfWidthEvents& events) {
  const FaultWatch watch;
  ComponentOutcome outcome;
  const auto stopped = [&](ComponentOutcome::Status status) {
    outcome.status = status;
    outcome.SHAPE = r.SHAPE;
    return outcome;
  };
  if (UNKNOWN_SHAPE(r)) return stopped(ComponentOutcome::Status::UNKNOWN_SHAPE);
  SETTLE_COMPONENT(r, limits_);
  outcome.SHAPE = r.SHAPE;

  ComponentProfile profile;
  if (HAS_INTEGRAL_PROFILE(r.SHAPE)) {
    profile = COMPONENT_PROFILE(r, X_);
    if (profile.negative_rotgauss_integrand) {
      return stopped(ComponentOutcome::Status::NEGATIVE_ROTGAUSS_INTEGRAND);
    }
  }
  if (r.KIND == "A" || r.KIND == "E") PHALF_ = HALF_DEPTH_LEVEL(r.TAU);
  const HalfWidthSolve solve = SOLVE_HALF_WIDTH(r, PHALF_, events);
  if (solve.negative_rotgauss_integrand) {
    return stopped(ComponentOutcome::Status::NEGATIVE_ROTGAUSS_INTEGRAND);
  }
  outcome.half_width = solve.half_width;
  if (CHANGES_MODEL(r.KIND)) {
    // R, G and L profiles are evaluated only where they change the model.
    if (!HAS_INTEGRAL_PROFILE(r.SHAPE)) profile = COMPONENT_PROFILE(r, X_);
    UPDATE_MODEL(r, profile.PV, MODEL_);
  }
  outcome.fault = watch.fault();
  if (outcome.fault != FpFault::NONE) outcome.status = ComponentOutcome::Status::FP_FAULT;
  return outcome;
}

BuiltModel BUILD_MODEL(const ModelInputs& inputs, HalfWidthEvents* events) {
  struct NoEvents final : HalfWidthEvents {};
  NoEvents no_events;
  HalfWidthEvents& told = events != nullptr ? *events : no_events;

  BuiltModel built;
  std::vector<REAL> CONT;
  {
    const FaultWatch watch;
    CONT = CONTINUUM_OVER(inputs.continuum, inputs.X);
    built.fault = watch.fault();
  }
  built.CONT = CONT;
  Synthesis synthesis(inputs.X, std::move(CONT), inputs.limits);
  const auto finish = [&] {
    built.MODEL = std::move(synthesis).TAKE_MODEL();
    return std::move(built);
  };
  if (built.fault != FpFault::NONE) return finish();
  if (inputs.disc.BEFORE_COMPONENTS()) {
    built.fault = synthesis.ADD_DISC_LINE(inputs.disc);
    if (built.fault != FpFault::NONE) return finish();
  }
  for (ComponentRecord record : inputs.components) {
    built.components.push_back(synthesis.APPLY_COMPONENT(record, told));
    if (!built.components.back().applied()) return finish();
  }
  if (inputs.disc.AFTER_COMPONENTS()) {
    built.fault = synthesis.ADD_DISC_LINE(inputs.disc);
    if (built.fault != FpFault::NONE) return finish();
  }
  built.complete = true;
  return finish();
}

std::vector<REAL> RECOMPOSE_MODEL(std::span<const REAL> X, std::span<const REAL> CONT,
                                  const DiscLine& disc, std::span<const CachedComponent> components) {
  std::vector<REAL> MODEL(CONT.begin(), CONT.end());
  if (disc.BEFORE_COMPONENTS()) ADD_DISC_LINE(disc, X, MODEL);
  for (const CachedComponent& c : components) {
    if (CHANGES_MODEL(c.settled->KIND)) UPDATE_MODEL(*c.settled, c.PV, MODEL);
  }
  if (disc.AFTER_COMPONENTS()) ADD_DISC_LINE(disc, X, MODEL);
  return MODEL;
}

}  // namespace kest

/*
 * Builds one region's model in a fixed order: the continuum, the disc line in mode 1, the
 * components, then the disc line in mode 2, reporting any floating-point fault step by step. Each
 * step opens its own FaultWatch, so a fault is named with the step that raised it. build_model
 * drives a Synthesis and stops at the first failure, still returning the continuum and the model
 * so far. recompose_model reuses profiles already computed and runs only the disc line and the
 * model updates.
 */
#include "engine/synthesis.hpp"

#include <utility>

#include "engine/model_update.hpp"

namespace kest {

Synthesis::Synthesis(ContinuumCoefficients continuum, const DiscLine& disc, SampleThreads threads)
    : continuum_(continuum), disc_(&disc), threads_(threads) {}

Synthesis::Synthesis(std::span<const REAL> X, std::span<const REAL> CONT, const DiscLine& disc,
                     SampleThreads threads)
    : disc_(&disc), threads_(threads), X_(X.begin(), X.end()), CONT_(CONT.begin(), CONT.end()), MODEL_(CONT_) {}

void Synthesis::reserve(std::size_t samples) {
  X_.reserve(samples);
  CONT_.reserve(samples);
  MODEL_.reserve(samples);
}

void Synthesis::add_sample(REAL x) {
  // The continuum is computed before anything is pushed, and the one value starts both CONT_ and
  // MODEL_, so the three vectors grow together.
  const REAL c = continuum_at(continuum_, x);
  X_.push_back(x);
  CONT_.push_back(c);
  MODEL_.push_back(c);
}

FpFault Synthesis::add_samples(std::span<const REAL> X) {
  const FaultWatch watch;
  reserve(X.size());
  for (const REAL x : X) add_sample(x);
  return watch.fault();
}

FpFault Synthesis::start_components() {
  const FaultWatch watch;
  if (disc_->before_components()) add_disc_line(*disc_, X_, MODEL_);
  return watch.fault();
}

FpFault Synthesis::finish_components() {
  const FaultWatch watch;
  if (disc_->after_components()) add_disc_line(*disc_, X_, MODEL_);
  return watch.fault();
}

ComponentOutcome Synthesis::apply(const Component& c, HalfWidthEvents& events) {
  const FaultWatch watch;
  ComponentOutcome outcome;
  if (c.refusal != Refusal::none) {
    outcome.stop = ComponentOutcome::Stop::refused;
    return outcome;
  }
  // The shapes with a half width compute their profile first, even for kind S; the others only
  // when they change the model, after the half-depth level (whose faults come first then).
  ComponentProfile profile;
  if (has_half_width(c.shape)) {
    profile = component_profile(c, X_, threads_);
    if (profile.quadrature != Quadrature::ok) {
      outcome.stop = ComponentOutcome::Stop::negative_rotgauss_integrand;
      return outcome;
    }
  }
  // PHALF_ changes before the half width is solved, so a solve that fails still leaves the new
  // level in place.
  PHALF_ = half_depth_level_after(c, PHALF_);
  const HalfWidthSolve solve = solve_half_width(c, PHALF_, events);
  if (solve.quadrature != Quadrature::ok) {
    outcome.stop = ComponentOutcome::Stop::negative_rotgauss_integrand;
    return outcome;
  }
  outcome.half_width = solve.half_width;
  if (changes_model(c.kind)) {
    if (!has_half_width(c.shape)) profile = component_profile(c, X_, threads_);
    update_model(c, profile.PV, MODEL_);
  }
  outcome.fault = watch.fault();
  if (outcome.fault != FpFault::none) outcome.stop = ComponentOutcome::Stop::fp_fault;
  return outcome;
}

FpFault Synthesis::apply_profile(const Component& c, std::span<const REAL> PV) {
  const FaultWatch watch;
  if (changes_model(c.kind)) update_model(c, PV, MODEL_);
  return watch.fault();
}

BuiltModel build_model(const ModelInputs& inputs, HalfWidthEvents* events, SampleThreads threads) {
  NoHalfWidthEvents no_events;
  HalfWidthEvents& told = events != nullptr ? *events : no_events;

  BuiltModel built;
  Synthesis synthesis(inputs.continuum, inputs.disc, threads);
  const auto finish = [&] {
    built.CONT = std::vector<REAL>(synthesis.CONT().begin(), synthesis.CONT().end());
    // CONT is copied before MODEL is moved out, and the synthesis is spent afterwards, so each
    // return path calls finish once.
    built.MODEL = std::move(synthesis).take_MODEL();
    return std::move(built);
  };
  built.fault = synthesis.add_samples(inputs.X);
  if (built.fault != FpFault::none) return finish();
  built.fault = synthesis.start_components();
  if (built.fault != FpFault::none) return finish();
  for (const Component& c : inputs.components) {
    built.components.push_back(synthesis.apply(c, told));
    if (!built.components.back().applied()) return finish();
  }
  built.fault = synthesis.finish_components();
  if (built.fault != FpFault::none) return finish();
  built.complete = true;
  return finish();
}

std::vector<REAL> recompose_model(std::span<const REAL> X, std::span<const REAL> CONT, const DiscLine& disc,
                                  std::span<const Component> components,
                                  std::span<const std::span<const REAL>> profiles, FpFault& fault) {
  Synthesis synthesis(X, CONT, disc);
  fault = synthesis.start_components();
  // profiles needs an entry for each component; the loop stops at the first fault, the final disc
  // line runs only without one, and the model comes back as far as it got.
  for (std::size_t k = 0; k < components.size() && fault == FpFault::none; ++k) {
    fault = synthesis.apply_profile(components[k], profiles[k]);
  }
  if (fault == FpFault::none) fault = synthesis.finish_components();
  return std::move(synthesis).take_MODEL();
}

}  // namespace kest

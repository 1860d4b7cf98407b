#pragma once
// The synthesis of one spectral region: the model starts as the continuum on the observed
// wavelength grid, sample by sample as the samples come, and grows as the disc line and the line
// components are applied in order. Values in, values out: nothing here reads or writes a file,
// shows anything or ends the process. What main10 shows or reports while a component is applied
// reaches the caller at the moment through HalfWidthEvents; everything else comes back as
// outcomes.
//
// Floating-point faults: under main10's traps a fault ends the run where it happens. An
// in-process caller runs without traps: the synthesis clears the fault flags of the calling
// thread before each stretch of work and names a fault raised in it in the outcome.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/component_profile.hpp"
#include "engine/component_sequence.hpp"
#include "engine/continuum.hpp"
#include "engine/disc_line.hpp"
#include "engine/fp_faults.hpp"
#include "engine/half_width.hpp"

namespace kest {

struct ComponentOutcome {
  enum class Stop : std::uint8_t {
    none,                         // applied
    refused,                      // a refused record (refusal says why): nothing changed
    negative_rotgauss_integrand,  // main10 ends the run with its error report
    fp_fault,                     // a floating-point fault (named in fault)
  };
  Stop stop = Stop::none;
  std::optional<SolvedHalfWidth> half_width;  // the shapes that have one
  FpFault fault = FpFault::none;

  bool applied() const { return stop == Stop::none; }
};

// The model of one region under construction, in the order of the run: the samples (each with
// its continuum), start_components (the disc line of mode "1"), the components in order,
// finish_components (the disc line of mode "2"). Where the disc line goes is decided here only.
class Synthesis {
 public:
  // A model whose samples come one by one. The disc line is the caller's and must outlive the
  // synthesis.
  Synthesis(ContinuumCoefficients continuum, const DiscLine& disc, SampleThreads threads = {});
  // A model over samples whose continuum is known already (the same values add_sample gives).
  Synthesis(std::span<const REAL> X, std::span<const REAL> CONT, const DiscLine& disc, SampleThreads threads = {});

  // Sets aside room for the samples to come.
  void reserve(std::size_t samples);
  // The next sample of the observed grid: the continuum there starts the model.
  void add_sample(REAL x);
  // Takes every sample of a grid; returns a fault of the continuum.
  FpFault add_samples(std::span<const REAL> X);

  // The disc line in mode "1", before the components; returns a fault it raised.
  FpFault start_components();
  // Applies a component: refuses a refused one; otherwise evaluates its profile, sets PHALF for
  // kinds A and E, solves its half width, and, for every kind that changes the model, updates
  // the model.
  ComponentOutcome apply(const Component& c, HalfWidthEvents& events);
  // Applies a component whose profile is known (one per sample; empty for a profile that is
  // not computed): the model update alone, no half width. Returns a fault it raised.
  FpFault apply_profile(const Component& c, std::span<const REAL> PV);
  // The disc line in mode "2", after the components; returns a fault it raised.
  FpFault finish_components();

  std::span<const REAL> X() const { return X_; }
  std::span<const REAL> CONT() const { return CONT_; }
  std::span<const REAL> MODEL() const { return MODEL_; }
  // The half-depth level left by the last absorption or emission; 0 before the first.
  REAL PHALF() const { return PHALF_; }

  // The continuum and the model, for whoever keeps them.
  std::vector<REAL> take_CONT() && { return std::move(CONT_); }
  std::vector<REAL> take_MODEL() && { return std::move(MODEL_); }

 private:
  ContinuumCoefficients continuum_;
  const DiscLine* disc_;
  SampleThreads threads_;
  std::vector<REAL> X_, CONT_, MODEL_;
  REAL PHALF_ = 0;
};

// Everything a model depends on.
struct ModelInputs {
  std::vector<REAL> X;  // the observed wavelengths
  ContinuumCoefficients continuum;
  DiscLine disc;
  std::vector<Component> components;  // resolved: resolve_components
};

struct BuiltModel {
  std::vector<REAL> CONT, MODEL;
  // One outcome per component applied; the model stops at the first one not applied.
  std::vector<ComponentOutcome> components;
  // A fault of the continuum or the disc line, which stops the model there.
  FpFault fault = FpFault::none;
  // Every component was applied and the disc line added.
  bool complete = false;
};

// Builds the whole model in process, as main10 does: continuum, disc line in mode "1", the
// components in order, disc line in mode "2".
BuiltModel build_model(const ModelInputs& inputs, HalfWidthEvents* events = nullptr,
                       SampleThreads threads = {});

// The model recomposed from a continuum already computed, the disc line and the components'
// profiles (one per component, empty where none is computed): the same values build_model gives
// for those profiles. Profiles are the costly part of a model; recomposing costs one exponential
// per sample and component. Returns the fault of the model update, if any.
std::vector<REAL> recompose_model(std::span<const REAL> X, std::span<const REAL> CONT, const DiscLine& disc,
                                  std::span<const Component> components,
                                  std::span<const std::span<const REAL>> profiles, FpFault& fault);

}  // namespace kest

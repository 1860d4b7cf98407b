#pragma once
// The synthesis of one spectral region: the model starts as the continuum on the observed
// wavelength grid and grows as the disc line and the line components are applied in order.
// Values in, values out: nothing here reads or writes a file, shows anything or ends the
// process. What main10 shows or reports while a component is applied reaches the caller at
// the moment through HalfWidthEvents; everything else comes back as outcomes.
//
// Floating-point faults: under main10's traps a fault ends the run where it happens. An
// in-process caller runs without traps: the synthesis clears the fault flags of the calling
// thread before each stretch of work and names a fault raised in it in the outcome.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/component_profile.hpp"
#include "engine/component_record.hpp"
#include "engine/continuum.hpp"
#include "engine/disc_line.hpp"
#include "engine/fp_faults.hpp"
#include "engine/half_width.hpp"

namespace kest {

struct ComponentOutcome {
  enum class Status : std::uint8_t {
    APPLIED,
    UNKNOWN_SHAPE,                // refused: it would change the model, but has no profile
    NEGATIVE_ROTGAUSS_INTEGRAND,  // stopped: main10 ends the run with its error report
    FP_FAULT,                     // a floating-point fault (named in fault)
  };
  Status status = Status::APPLIED;
  Code SHAPE;                                 // the shape applied, after the Voigt limits
  std::optional<SolvedHalfWidth> half_width;  // V and M records
  FpFault fault = FpFault::NONE;

  bool applied() const { return status == Status::APPLIED; }
};

// The model of one region under construction.
class Synthesis {
 public:
  // Starts the model as the continuum CONT on the wavelengths X (of the same size).
  Synthesis(std::vector<REAL> X, std::vector<REAL> CONT, VoigtLimits limits);

  std::span<const REAL> X() const { return X_; }
  std::span<const REAL> CONT() const { return CONT_; }
  std::span<const REAL> MODEL() const { return MODEL_; }
  // The half-depth level left by the last absorption or emission; 0 before the first.
  REAL PHALF() const { return PHALF_; }

  // Adds the disc line to the model as it stands; returns a fault it raised.
  FpFault ADD_DISC_LINE(const DiscLine& disc);

  // Applies a prepared record (PREPARE_COMPONENT) of kind A, E, S or another applied kind:
  // refuses a shape without a profile when the record changes the model; otherwise settles the
  // record in place (SETTLE_COMPONENT, so that the next record carries over what the run
  // changed), evaluates its profile, sets PHALF for kinds A and E, solves the half width of V
  // and M records, and, for every kind but S, updates the model.
  ComponentOutcome APPLY_COMPONENT(ComponentRecord& record, HalfWidthEvents& events);

  // The model as the components have left it, for the result files.
  std::vector<REAL> TAKE_MODEL() && { return std::move(MODEL_); }

 private:
  std::vector<REAL> X_, CONT_, MODEL_;
  VoigtLimits limits_;
  REAL PHALF_ = 0;
};

// Everything a model depends on.
struct ModelInputs {
  std::vector<REAL> X;  // the observed wavelengths
  ContinuumCoefficients continuum;
  VoigtLimits limits;
  DiscLine disc;
  // The records applied, in file order, prepared and settled as applying them leaves them (each
  // carries over the fields its text leaves out from its settled predecessor; the list ends
  // before the first record of kind W; records of kind I are left out).
  std::vector<ComponentRecord> components;
};

struct BuiltModel {
  std::vector<REAL> CONT, MODEL;
  // One outcome per component applied; the model stops at the first one not applied.
  std::vector<ComponentOutcome> components;
  // A fault of the continuum or the disc line, which stops the model there.
  FpFault fault = FpFault::NONE;
  // Every component was applied and the disc line added.
  bool complete = false;
};

// Builds the whole model in process, as main10 does: continuum, disc line in mode "1", the
// components in order, disc line in mode "2".
BuiltModel BUILD_MODEL(const ModelInputs& inputs, HalfWidthEvents* events = nullptr);

// One applied component with its profile cached: the settled record and its profile values
// (empty for a record of kind S).
struct CachedComponent {
  const ComponentRecord* settled;
  std::span<const REAL> PV;
};

// The model recomposed from the continuum, the disc line and the components' cached profiles:
// the same values BUILD_MODEL gives for those profiles. Profiles are the costly part of a model;
// recomposing costs one exponential per sample and component.
std::vector<REAL> RECOMPOSE_MODEL(std::span<const REAL> X, std::span<const REAL> CONT,
                                  const DiscLine& disc, std::span<const CachedComponent> components);

}  // namespace kest

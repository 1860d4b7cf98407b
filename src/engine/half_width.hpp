#pragma once
// The half-depth level of a component and the half width at which its profile falls to that
// level (V and M records). The half width is reported; the model does not depend on it.
#include <cstdint>
#include <optional>

#include "engine/component_sequence.hpp"
#include "engine/profiles/profiles.hpp"

namespace kest {

// The profile value at which the depth 1 - exp(-TAU p) is half the central depth
// 1 - exp(-TAU): (ln 2 - ln(1 + exp(-TAU)))/TAU with ln 2 as REAL, 0.5 when TAU is zero.
REAL half_depth_level(REAL TAU);

// PHALF after the component: kinds A and E set it from their TAU, every other kind leaves it.
REAL half_depth_level_after(const Component& c, REAL PHALF);

struct SolvedHalfWidth {
  REAL HW = 0;             // the half width; 0 after a failed solve
  std::int32_t steps = 0;  // Newton steps taken; profile evaluations of a bracketing solve
  bool converged = true;
};

// Told, at the moment, of what the solvers show: each tested step of the Voigt solver
// (VoigtStepSink), a solver that gave up after newton_step_limit steps, and the half width of
// a bracketing solve (shapes F and D: the half width and the final bracket's width).
class HalfWidthEvents : public VoigtStepSink {
 public:
  void step(REAL /*HW*/, REAL /*change*/) override {}
  virtual void not_converged(Shape /*shape*/, std::int32_t /*steps*/) {}
  virtual void bracketed(REAL /*HW*/, REAL /*bracket_width*/) {}

 protected:
  ~HalfWidthEvents() = default;
};

// What shows nothing.
struct NoHalfWidthEvents final : HalfWidthEvents {};

struct HalfWidthSolve {
  std::optional<SolvedHalfWidth> half_width;  // for the shapes that have one
  Quadrature quadrature = Quadrature::ok;     // not ok: no half width
};

// Solves the half width of a component at level PHALF from the solver's start value; nothing
// for the shapes without one.
HalfWidthSolve solve_half_width(const Component& c, REAL PHALF, HalfWidthEvents& events);

}  // namespace kest

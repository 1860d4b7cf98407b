#pragma once
// The half-depth level of a component and the half width at which its profile falls to that
// level (V and M records). The half width is reported; the model does not depend on it.
#include <cstdint>
#include <optional>

#include "engine/component_record.hpp"
#include "engine/profiles/profiles.hpp"

namespace kest {

// The profile value at which the depth 1 - exp(-TAU p) is half the central depth
// 1 - exp(-TAU): (ln 2 - ln(1 + exp(-TAU)))/TAU with ln 2 as REAL, 0.5 when TAU is zero.
REAL HALF_DEPTH_LEVEL(REAL TAU);

struct SolvedHalfWidth {
  REAL HW = 0;             // the half width; 0 after a failed solve
  std::int32_t steps = 0;  // Newton steps taken
  bool converged = true;
};

// Told, at the moment, of what the solvers show: each tested step of the Voigt solver
// (VoigtStepSink), and a solver that gave up after NEWTON_STEP_LIMIT steps.
class HalfWidthEvents : public VoigtStepSink {
 public:
  void step(REAL /*HW*/, REAL /*change*/) override {}
  virtual void not_converged(const Code& /*SHAPE*/, std::int32_t /*steps*/) {}

 protected:
  ~HalfWidthEvents() = default;
};

struct HalfWidthSolve {
  std::optional<SolvedHalfWidth> half_width;  // for V and M records
  bool negative_rotgauss_integrand = false;   // the M solver met a negative integrand
};

// Solves the half width of a settled V or M record at level PHALF from the solver's start value;
// nothing for other shapes.
HalfWidthSolve SOLVE_HALF_WIDTH(const ComponentRecord& settled, REAL PHALF, HalfWidthEvents& events);

}  // namespace kest

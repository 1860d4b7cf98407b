#pragma once
// Profile mathematics of the Voigt (V) and rotation-broadened Gauss (M) line shapes: their
// normalised profiles at the samples and their half-width solvers. Pure numerics: nothing here
// reads or writes a file or the console; the caller is told of solver steps, non-convergence
// and a negative rotation-Gauss integrand and does the reporting.
#include <cstdint>
#include <span>

#include "engine/real_arithmetic.hpp"

namespace kest {

// Thrown when the rotation-Gauss integrand comes out negative (a negative rotational shift):
// the run must stop with its error report. Thrown before any profile value is written.
struct NegativeRotGaussIntegrand {};

// Voigt profile H(a, v)/H(a, 0), v = (x - XC) * sqrt(GW) * pi / QCEN, at every X[j], into PROF[j]
// (X and PROF have the same size; an empty X still computes the centre integral). GW is the
// Gaussian coefficient 1/(2 sigma^2), A the damping ratio. Values at or below 0.001 * QCEN
// are cut to 0.
void VOIGT_PROFILE(REAL GW, REAL A, std::span<const REAL> X, REAL XC, std::span<REAL> PROF);

// Rotation-broadened Gauss profile, normalised by the centre integral held as REAL, at every
// X[j] into PROF[j]. VSINI in km/s, SIGMA in the wavelength unit. Throws
// NegativeRotGaussIntegrand when VSINI * XC / SIGMA < 0.
void ROTGAUSS_PROFILE(REAL VSINI, REAL SIGMA, std::span<const REAL> X, REAL XC,
                      std::span<REAL> PROF);

// Both solvers give up after this many Newton steps: the solve has failed, and the half width
// is 0.
inline constexpr std::int32_t NEWTON_STEP_LIMIT = 15;

struct HalfWidthOutcome {
  bool converged;
  std::int32_t steps;  // Newton steps counted; 15 after a failed solve
};

// Told of every Newton step of the Voigt solver that is tested against the tolerance.
class VoigtStepSink {
 public:
  virtual void step(REAL HW, REAL change) = 0;

 protected:
  ~VoigtStepSink() = default;
};

// The Voigt solver's start value at level LEVEL for the Gaussian coefficient GW = 1/(2 sigma^2):
// the mean of the half widths at that level of the Lorentz and the Gauss shape of this GW.
REAL VOIGT_START_HALF_WIDTH(REAL LEVEL, REAL GW);

// Half width at which the normalised Voigt profile falls to LEVEL, refined from the start
// value in HW by Newton steps. On failure HW is 0 and the outcome says not converged.
HalfWidthOutcome VOIGT_HALFWIDTH(REAL LEVEL, REAL& HW, REAL GW, REAL A, REAL XC,
                                 VoigtStepSink& steps);

// The rotation-Gauss solver's start value at level LEVEL for the rotation velocity VSINI:
// 0.5 (sqrt((1 - LEVEL^2) VSINI) + sqrt(-ln(LEVEL)/VSINI)).
REAL ROTGAUSS_START_HALF_WIDTH(REAL LEVEL, REAL VSINI);

// Half width at which the normalised rotation-Gauss profile falls to LEVEL: Newton steps,
// then bisection once an iterate lies beyond the level point. On failure HW is 0.
HalfWidthOutcome ROTGAUSS_HALFWIDTH(REAL LEVEL, REAL& HW, REAL VSINI, REAL SIGMA, REAL XC);

}  // namespace kest

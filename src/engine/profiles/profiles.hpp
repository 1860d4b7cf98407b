#pragma once
// Profile mathematics of the Voigt (V) and rotation-broadened Gauss (M) line shapes: their
// normalised profiles at the samples and their half-width solvers. Pure numerics: nothing here
// reads or writes a file or the console; the caller is told of solver steps, non-convergence
// and a negative rotation-Gauss integrand and does the reporting.
#include <cstdint>
#include <span>

#include "engine/parallel_samples.hpp"
#include "engine/real_arithmetic.hpp"

namespace kest {

// What the integrals of a profile met: the rotation-Gauss integrand comes out negative when an
// odd number of VSINI, SIGMA and the line centre are negative, and main10 then stops the run
// with its error report. The first integral of a line meets it, before any profile value or
// half width is written.
enum class Quadrature : std::uint8_t { ok, negative_rotgauss_integrand };

// Voigt profile H(a, v)/H(a, 0), v = (x - XC) * sqrt(GW) * pi / QCEN, at every X[j], into PROF[j]
// (X and PROF have the same size; an empty X still computes the centre integral). GW is the
// Gaussian coefficient 1/(2 sigma^2), A the damping ratio. Values at or below 0.001 * QCEN
// are cut to 0.
void VOIGT_PROFILE(REAL GW, REAL A, std::span<const REAL> X, REAL XC, std::span<REAL> PROF,
                   SampleThreads threads = {});

// Rotation-broadened Gauss profile, normalised by the centre integral held as REAL, at every
// X[j] into PROF[j]. VSINI in km/s, SIGMA in the wavelength unit. When VSINI * XC / SIGMA < 0
// the integrand is negative and PROF is left as it was.
Quadrature ROTGAUSS_PROFILE(REAL VSINI, REAL SIGMA, std::span<const REAL> X, REAL XC,
                            std::span<REAL> PROF, SampleThreads threads = {});

// Both solvers give up after this many Newton steps: the solve has failed, and the half width
// is 0. The limit is main10's own (its console and error report show it); a solve from the
// run's start values takes 2 to 6 steps where it converges at all.
inline constexpr std::int32_t newton_step_limit = 15;

struct HalfWidthOutcome {
  bool converged = true;
  std::int32_t steps = 0;  // Newton steps counted; 15 after a failed solve
  Quadrature quadrature = Quadrature::ok;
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
REAL voigt_start_half_width(REAL LEVEL, REAL GW);

// Half width at which the normalised Voigt profile falls to LEVEL, refined from the start
// value in HW by Newton steps. On failure HW is 0 and the outcome says not converged.
HalfWidthOutcome VOIGT_HALFWIDTH(REAL LEVEL, REAL& HW, REAL GW, REAL A, REAL XC,
                                 VoigtStepSink& steps);

// The rotation-Gauss solver's start value at level LEVEL for the rotation velocity VSINI:
// 0.5 (sqrt((1 - LEVEL^2) VSINI) + sqrt(-ln(LEVEL)/VSINI)). main10's own formula: its first
// term mixes km/s and wavelength units, so it is a rough start that the bisection corrects
// whenever it lies beyond the level point.
REAL rotgauss_start_half_width(REAL LEVEL, REAL VSINI);

// Half width at which the normalised rotation-Gauss profile falls to LEVEL: Newton steps,
// then bisection once an iterate lies beyond the level point. On failure HW is 0.
HalfWidthOutcome ROTGAUSS_HALFWIDTH(REAL LEVEL, REAL& HW, REAL VSINI, REAL SIGMA, REAL XC);

}  // namespace kest

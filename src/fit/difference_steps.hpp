#pragma once
// The steps of the finite differences, suited to the precision of the model. The model is
// rounded to REAL (relative spacing 6e-8), each parameter reaches it rounded to REAL, and the
// line centre SHIFT + WAVE0 is a REAL (spacing 2^-11, about 4.9e-4, between 4096 and 8192):
// a step must move the model by many REAL spacings, or the difference measures rounding.
//
// - SHIFT: 1/64 of the line's width scale (sigma for G, L, V and F; the rotational half width
//   for R; for M and D the Gaussian sigma that blurs the disc's edge, or the rotational half
//   width where that is the narrower), and at least 16 spacings of the line centre; always an even number of centre spacings, so that the rounded centre moves by
//   exactly the step on either side. A shift that moves other records through ties takes the
//   narrowest of their widths, each over the tie's factor (a velocity tie moves the other
//   line's centre by its WAVE0 over this one's times the step), and the spacing of the largest
//   of their centres.
// - DISC_SHIFT: 1/64 of the mean spacing of the disc-line table, and at least 16 REAL spacings
//   of the largest wavelength.
// - WIDTH of M and D (v sin i): 2^-7 of its magnitude, but no more than moves the disc's edge by
//   1/64 of the width scale above (and at least 16 REAL spacings of the value): at a resolving
//   power of 50000 the edge is far sharper than 2^-7 of the rotational half width.
// - every other parameter: 2^-7 of its magnitude, or of a floor where the magnitude is small:
//   1/16 of its start value, and at least 0.01 of its natural unit (TAU: 0.01; AMPL, AMPL0:
//   0.01 of the continuum level; Ck: 0.01 of the continuum level over t^k, t the largest
//   wavelength / 1000; a coefficient Pk of the centred basis (continuum_basis.hpp): the
//   continuum level itself (see centred_floor_fraction); DISC_SCALE: 0.01; WIDTH, WIDTH2: 0.001).
// With central differences the truncation error is of the order of (2^-7)^2 = 6e-5 of the
// derivative (1e-4 at worst for the width and shift of a Gauss line), and a model change of 2^-7
// of a line's depth spans thousands of REAL spacings.
#include <cstddef>
#include <span>
#include <vector>

#include "fit/model_evaluator.hpp"

namespace kest::fit {

class DifferenceSteps {
 public:
  DifferenceSteps(const RunInputs& inputs, const ParameterSet& parameters);

  // The step of free parameter j at the point x whose model is centre.
  double step(std::size_t j, std::span<const double> x, const PointModel& centre) const;
  // The step with how far the precision of REAL values forces it above the 1/64 of a line's
  // width scale that a SHIFT or an M or D WIDTH asks for (excess 1 when it does not, and for
  // every other parameter). The truncation error of a central difference grows as the square
  // of the excess.
  struct Step {
    double value = 0;
    double excess = 1;
  };
  Step step_of(std::size_t j, std::span<const double> x, const PointModel& centre) const;
  // The magnitude that step is a fraction of (2^-7): the parameter's own, or its floor; for a
  // SHIFT twice the line's width scale, for DISC_SHIFT twice the disc-line table's spacing.
  double magnitude(std::size_t j, std::span<const double> x, const PointModel& centre) const;

 private:
  const ParameterSet& parameters_;
  std::vector<double> floor_;  // per free parameter: the magnitude below which the step stays
  double disc_step_ = 0;       // DISC_SHIFT
  double largest_X_ = 0;
};

}  // namespace kest::fit

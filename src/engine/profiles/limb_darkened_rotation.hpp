#pragma once
// The limb-darkened rotation shape (D): a Gaussian of sigma SIGMA convolved with the rotation
// kernel of a disc that darkens linearly to the limb with coefficient EPSILON, the rotational
// half width XC VSINI / c (limb_darkened_line.hpp tells the mathematics and its accuracy).
// Its normalised profile at the samples, stored as REAL, and its half width at a level.
#include <span>

#include "engine/parallel_samples.hpp"
#include "engine/profiles/bracketed_half_width.hpp"
#include "engine/real_arithmetic.hpp"

namespace kest {

// The profile, 1 at the centre XC, at every X[j] into PROF[j] (X and PROF have the same size).
// VSINI in km/s, SIGMA in the wavelength unit, 0 <= EPSILON <= 1; the signs of VSINI, SIGMA
// and XC are dropped. VSINI (or XC) and SIGMA both 0 divide by zero before any sample. The
// samples are spread over the threads; every value is the same for any thread count.
void limb_darkened_profile(REAL VSINI, REAL SIGMA, REAL EPSILON, std::span<const REAL> X, REAL XC,
                           std::span<REAL> PROF, SampleThreads threads = {});

// The distance from the centre at which the profile falls to LEVEL (0 < LEVEL < 1), to 1e-7
// relative (TOMS 748 on a bracket that always exists: the profile falls from 1 to 0). The
// first guess takes ln LEVEL, so LEVEL 0 divides by zero; the half width is then infinite
// (or L when SIGMA is 0, where the kernel reaches 0). With both widths 0 the half width is 0.
// A LEVEL beyond [0, 1] is an invalid operation (a square root of the first guess), and the
// half width is NaN.
BracketedHalfWidth limb_darkened_halfwidth(REAL LEVEL, REAL VSINI, REAL SIGMA, REAL EPSILON,
                                           REAL XC);

}  // namespace kest

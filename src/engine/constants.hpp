#pragma once
// The numeric constants of the synthesis, each once, with its derivation. Most are
// single-precision values that enter double arithmetic widened (to_double), as the system
// computes with them.

#include "engine/real_arithmetic.hpp"

namespace kest {

// pi rounded to REAL: 3.1415927410125732 when widened. The Lorentz shape, the Voigt start value
// and the Voigt v scale use it.
inline constexpr REAL PI = 3.1415927f;
static_assert(to_double(PI) == 3.1415927410125732);

// The speed of light taken as 300000 km/s; velocities are in km/s. 1/300000 rounded to REAL is
// 3.3333333e-06 (3.3333333249174757e-06 widened): velocity to a fraction of the wavelength.
inline constexpr REAL inverse_light_speed_real = 3.3333333e-06f;
static_assert(inverse_light_speed_real == static_cast<REAL>(1.0 / 300000.0));
static_assert(to_double(inverse_light_speed_real) == 3.3333333249174757e-06);

// ln 2 rounded to REAL (0.693147182464599609375): the half-depth level of a component.
inline constexpr REAL ln2_real = 0.6931472f;

// sqrt(2) rounded to REAL (1.4142135381698608 widened): sigma to the erf scale sqrt(2) sigma.
inline constexpr REAL sqrt2_real = 1.4142135f;
static_assert(to_double(sqrt2_real) == 1.4142135381698608);

// sqrt(2/pi) rounded to REAL (0.7978845834732056 widened): the factor (2/sqrt(pi))/sqrt(2) of
// the derivative of erf on the sqrt(2) sigma scale, in the rotation-Gauss slope.
inline constexpr REAL sqrt_2_over_pi_real = 0.79788458f;
static_assert(to_double(sqrt_2_over_pi_real) == 0.7978845834732056);

// The continuum polynomial takes the wavelength in thousands: t = x * 0.001, with 0.001 rounded
// to REAL.
inline constexpr REAL thousandth_real = 0.001f;

// The limits of every profile integral: pi/2 rounded to REAL, then widened,
// +-1.5707963705062866. They lie just beyond pi/2, so cos t is slightly negative there
// (-4.371139e-08) and tan t finite.
inline constexpr double T_HI = static_cast<double>(1.5707964f);
inline constexpr double T_LO = -T_HI;
static_assert(T_HI == 1.5707963705062866);

// 1/3 as a double (0.33333333333333331): the Simpson weight factor.
inline constexpr double one_third = 1.0 / 3.0;
static_assert(one_third == 0.33333333333333331);

}  // namespace kest

// The parabolic term of the limb-darkened rotation kernel convolved with a Gaussian: in closed
// form by erf, erfc and exp, or, for a disc much narrower than the Gaussian, by its Taylor
// series in the disc's half width.
#include <cmath>
#include <numbers>

#include "engine/profiles/disc_convolution_terms.hpp"

namespace kest::profiles {

namespace {

// sqrt(pi)/2: the integral of exp(-z^2) over [0, inf).
constexpr double half_root_pi = 0.5 / std::numbers::inv_sqrtpi;

// The series stops once two successive terms are both below 1e-17 of the sum (and shrink from
// there on): below a double's rounding. For B <= 1 and U below the cut-off (about 12) that
// takes at most some 70 terms; the limit only guards the loop.
constexpr double series_stop = 1e-17;
constexpr int series_term_limit = 200;

}  // namespace

double parabola_integral(double a, double b) {
  // erf b - erf a without cancellation: through erfc when both lie at or above 0 (b >= |a|).
  const double erf_difference = a >= 0.0 ? std::erfc(a) - std::erfc(b) : erf_or_one(b) + erf_or_one(-a);
  const double gaussian_integral = half_root_pi * erf_difference;
  return 0.5 * (b * exp_of_negative_square(a) - a * exp_of_negative_square(b)) -
         (a * b + 0.5) * gaussian_integral;
}

double parabola_series(double U, double B) {
  // T_n = H_n(U) B^n / n! follows from the Hermite recurrence H_{n+1} = 2U H_n - 2n H_{n-1}:
  // T_{n+1} = (2UB T_n - 2B^2 T_{n-1}) / (n + 1), T_0 = 1, T_1 = 2UB. The term of T_2k is
  // T_2k / ((2k+1)(2k+3)), from the integral of (1 - v^2/B^2) v^2k over [-B, B].
  const double p = 2.0 * U * B;
  const double q = 2.0 * B * B;
  double previous = 1.0;  // T_{n-1}
  double current = p;     // T_n
  double sum = 1.0 / 3.0;
  for (int n = 1; n < series_term_limit; ++n) {
    const double next = (p * current - q * previous) / static_cast<double>(n + 1);
    previous = current;
    current = next;
    if ((n + 1) % 2 == 0) {
      const double k2 = static_cast<double>(n + 1);  // 2k
      sum += current / ((k2 + 1.0) * (k2 + 3.0));
    }
    const bool shrinking = static_cast<double>(n + 1) > p;
    if (shrinking && std::fabs(previous) + std::fabs(current) <= series_stop * sum) break;
  }
  return 4.0 * exp_of_negative_square(U) * sum;
}

}  // namespace kest::profiles

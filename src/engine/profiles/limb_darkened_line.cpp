// The limb-darkened rotation line: its form chosen once from its widths, its weighted kernel
// terms at a distance, normalised by their value at the centre.
#include "engine/profiles/limb_darkened_line.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/constants.hpp"
#include "engine/library_values.hpp"
#include "engine/profiles/disc_convolution_terms.hpp"

namespace kest::profiles {

namespace {

// The profile is taken as 0 where the Gaussian's nearest distance d to the disc (in units of s)
// has d^2 >= 50 ln 10, exp(-d^2) <= 1e-50. There the profile is at most 18 exp(-d^2) of its
// centre: the broad terms are at most pi/2 exp(-d^2) (half-ellipse) and 2 exp(-d^2) (parabola),
// so their weighted sum at most pi/2 exp(-d^2), against a centre value of at least 0.087 (both
// terms fall with B; at B = 16 they are 0.11 and 0.11 pi/4); the narrow terms are at most
// sqrt(pi) exp(-d^2) against a centre of at least 0.99 sqrt(pi) pi/4. So the profile is below
// 1.8e-49 there, under half the smallest positive REAL (7e-46): it would be stored as 0 anyway,
// and it lies below every level a half width can be asked for.
constexpr double negligible_exponent = 50.0 * std::numbers::ln10;

constexpr double PI = std::numbers::pi;
// pi^(3/2): the broad and narrow terms are sqrt(pi) (over B) times the convolutions, and the
// kernel's weights carry a further 1/pi.
constexpr double pi_three_halves = PI / std::numbers::inv_sqrtpi;

}  // namespace

LimbDarkenedLine::LimbDarkenedLine(REAL VSINI, REAL SIGMA, REAL EPSILON, REAL XC)
    : L_(std::fabs(to_double(XC)) *
         (std::fabs(to_double(VSINI)) * to_double(inverse_light_speed_real))),
      s_(std::fabs(to_double(SIGMA)) * std::numbers::sqrt2),
      disc_weight_(1.0 - to_double(EPSILON)),
      limb_weight_(PI / 4.0 * to_double(EPSILON)) {
  // The kernel's area is pi (1 - eps/3) before its normalisation: the density divides by it.
  const double kernel_area = PI * (1.0 - to_double(EPSILON) / 3.0);
  if (L_ == 0.0) {
    form_ = Form::gaussian_only;
    inverse_s_ = 1.0 / s_;  // divides by zero when SIGMA is 0 as well
    density_scale_ = inverse_s_ * std::numbers::inv_sqrtpi;
  } else if (s_ == 0.0) {
    form_ = Form::kernel_only;
    density_scale_ = 2.0 / (kernel_area * L_);
  } else {
    B_ = L_ / s_;
    if (B_ <= narrow_gaussian_from) {
      form_ = Form::broad_gaussian;
      density_scale_ = 2.0 * PI / (pi_three_halves * kernel_area * s_);
    } else {
      form_ = Form::narrow_gaussian;
      density_scale_ = 2.0 * PI / (pi_three_halves * kernel_area * L_);
    }
  }
  centre_ = weighted_terms(0.0);
}

double LimbDarkenedLine::ratio(double distance) const {
  return weighted_terms(std::fabs(distance)) / centre_;
}

double LimbDarkenedLine::density(double distance) const {
  return weighted_terms(std::fabs(distance)) * density_scale_;
}

double LimbDarkenedLine::weighted_terms(double distance) const {
  switch (form_) {
    case Form::gaussian_only:
      // The centre apart: with SIGMA 0 its 0 times 1/0 would be an invalid operation.
      return distance == 0.0 ? 1.0 : exp_of_negative_square(distance * inverse_s_);
    case Form::kernel_only: {
      if (distance >= L_) return 0.0;
      const double one_minus_x2 = ((L_ - distance) / L_) * ((L_ + distance) / L_);
      return disc_weight_ * std::sqrt(one_minus_x2) + limb_weight_ * one_minus_x2;
    }
    case Form::broad_gaussian:
    case Form::narrow_gaussian:
      break;
  }
  const double a = (distance - L_) / s_;
  const double nearest = std::max(a, 0.0);
  if (nearest * nearest >= negligible_exponent) return 0.0;
  const double b = (distance + L_) / s_;
  double disc = 0.0, limb = 0.0;
  if (form_ == Form::broad_gaussian) {
    const double U = distance / s_;
    if (disc_weight_ != 0.0) disc = half_ellipse_broad(U, B_);
    if (limb_weight_ != 0.0) {
      limb = B_ <= parabola_series_up_to ? parabola_series(U, B_)
                                         : parabola_integral(a, b) / (B_ * B_ * B_);
    }
  } else {
    if (disc_weight_ != 0.0) disc = half_ellipse_narrow(a, b, B_);
    if (limb_weight_ != 0.0) limb = parabola_integral(a, b) / (B_ * B_);
  }
  return disc_weight_ * disc + limb_weight_ * limb;
}

}  // namespace kest::profiles

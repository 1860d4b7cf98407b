#pragma once
// One limb-darkened rotation line in double, before any value is rounded to REAL: the Gaussian
// of sigma SIGMA convolved with the rotation kernel of a disc whose brightness falls to the limb
// as I(mu) = I0 (1 - eps + eps mu),
//   G(x) = [2 (1 - eps) sqrt(1 - x^2) + (pi eps / 2)(1 - x^2)] / [pi (1 - eps/3)],  |x| <= 1,
// x = distance / L, L = XC VSINI / c the rotational half width, c = 300000 km/s taken through
// inverse_light_speed_real (as the rotation-Gauss shape takes it). The product VSINI times
// that REAL is exact in double; L is its product with XC, rounded once. The Gaussian's scale
// s = sqrt(2) SIGMA is rounded once from the exact sqrt(2) in double.
//
// The two kernel terms are convolved apart (disc_convolution_terms.hpp) and added with the
// weights 1 - eps and pi eps / 4; their sum, over its value at the centre, is the normalised
// profile. Its relative error is below 1e-10 wherever it lies in the normal REAL range (it is
// about 1e-12: the quadrature's tolerance); where the Gaussian's nearest distance to the disc,
// max(distance - L, 0), exceeds sqrt(50 ln 10) s = 10.73 s, the profile is below 1e-48 of its
// centre (the bound is 18 exp(-d^2/s^2), worked out in the .cpp), so far under the smallest
// REAL that it is taken as 0 there.
//
// The limits have closed forms: SIGMA = 0 gives the kernel itself, L = 0 (VSINI or XC 0) the
// Gaussian alone. Both 0 divides by zero (1/s), a floating-point fault as for the other
// shapes' degenerate widths; the line is then a spike, 1 at the centre and 0 elsewhere.
// The signs of VSINI, SIGMA and XC carry no meaning for the shape: their absolute values are
// taken.
#include "engine/real_arithmetic.hpp"

namespace kest::profiles {

class LimbDarkenedLine {
 public:
  // EPSILON in [0, 1] (the caller refuses other values).
  LimbDarkenedLine(REAL VSINI, REAL SIGMA, REAL EPSILON, REAL XC);

  // The profile at a distance from the centre (either side), normalised to 1 at the centre.
  double ratio(double distance) const;

  // The convolution itself: a density over the distance whose area is 1 (the Gaussian's area
  // times the kernel's).
  double density(double distance) const;

  // L and s, in the wavelength unit.
  double rotation_half_width() const { return L_; }
  double gaussian_scale() const { return s_; }

 private:
  // How the terms are worked out, by B = L/s (disc_convolution_terms.hpp).
  enum class Form { kernel_only, gaussian_only, broad_gaussian, narrow_gaussian };

  // The weighted terms at distance >= 0 in the form's scaling; ratio() and density() scale it.
  double weighted_terms(double distance) const;

  double L_;
  double s_;
  double B_ = 0.0;
  double inverse_s_ = 0.0;  // 1/s of the Gaussian-only form
  double disc_weight_;      // 1 - eps: the half-ellipse term's
  double limb_weight_;      // pi eps / 4: the parabolic term's
  Form form_;
  double density_scale_ = 0.0;
  double centre_ = 1.0;  // weighted_terms(0)
};

}  // namespace kest::profiles

#include "fit/difference_steps.hpp"

#include <algorithm>
#include <cmath>

#include "engine/constants.hpp"
#include "fit/continuum_basis.hpp"

namespace kest::fit {

namespace {

constexpr double relative_step = 1.0 / 128.0;
constexpr double width_fraction = 1.0 / 64.0;
constexpr double start_fraction = 1.0 / 16.0;
constexpr double unit_fraction = 0.01;
constexpr double width_floor = 0.001;
constexpr double min_spacings = 16;
// The floor of a centred continuum coefficient Pk, in units of the continuum level: the model is
// linear in it, so a large step costs no truncation error, and its change must stand far above
// the rounding of fsm.txt's C's it moves. Each C is a REAL (7 digits), and with t near 6.6 the
// C's of a quadratic over a window 200 A wide reach 50 times the level, so their rounding alone
// moves the model by up to about 1e-5 of the level: a step of 2^-7 of the level keeps that below
// 1e-3 of the change.
constexpr double centred_floor_fraction = 1.0;

// The REAL spacing just above |v|.
double real_spacing(double v) {
  const REAL f = std::fabs(to_real(v));
  return static_cast<double>(std::nextafter(f, INFINITY)) - static_cast<double>(f);
}

// The width scale of an applied component, in the wavelength unit (0 when it has none).
double width_scale(const Component& c) {
  const ComponentRecord& r = c.settled;
  const double W = to_double(r.WIDTH);
  switch (c.shape) {
    case Shape::gauss:
    case Shape::lorentz:
    case Shape::voigt:
    case Shape::exact_voigt: return W > 0 ? 1.0 / std::sqrt(2.0 * W) : 0.0;
    case Shape::rotation: return std::fabs(W);
    case Shape::rotation_gauss:
    case Shape::limb_darkened: {
      // The disc's edge, blurred by the Gaussian: its sigma where that is the narrower.
      const double rotation = std::fabs(W) * to_double(line_centre(r)) * to_double(inverse_light_speed_real);
      const double sigma = to_double(r.WIDTH2);
      return sigma > 0 ? std::min(rotation, sigma) : rotation;
    }
    case Shape::none: break;
  }
  return 0.0;
}

// The v sin i (WIDTH, km/s) of an M or D component whose change moves the disc's edge by its
// width scale; 0 for other shapes.
double edge_velocity_scale(const Component& c) {
  if (c.shape != Shape::rotation_gauss && c.shape != Shape::limb_darkened) return 0.0;
  const double centre = std::fabs(to_double(line_centre(c.settled)));
  return centre > 0 ? width_scale(c) / (centre * to_double(inverse_light_speed_real)) : 0.0;
}

}  // namespace

DifferenceSteps::DifferenceSteps(const RunInputs& in, const ParameterSet& parameters) : parameters_(parameters) {
  for (const REAL x : in.spectrum.X) largest_X_ = std::max(largest_X_, std::fabs(to_double(x)));
  double level = 0;
  for (const REAL x : in.spectrum.X) level = std::max(level, std::fabs(to_double(continuum_at(in.header.continuum, x))));
  if (!(level > 0) || !std::isfinite(level)) level = 1;
  const double t = largest_X_ > 0 ? largest_X_ * to_double(thousandth_real) : 1.0;

  const auto& table = in.header.disc.DISC_X;
  const double table_spacing = table.size() > 1 ? (to_double(table.back()) - to_double(table.front())) /
                                                       static_cast<double>(table.size() - 1)
                                                 : 1.0;
  disc_step_ = std::max(std::fabs(table_spacing) * width_fraction, min_spacings * real_spacing(largest_X_));

  std::vector<double> values;
  for (const FreeParameter& p : parameters.free) values.push_back(p.start);
  const std::vector<double> start = coordinates_of(parameters, values);
  for (std::size_t j = 0; j < parameters.free.size(); ++j) {
    const FreeParameter& p = parameters.free[j];
    // The least magnitude that still means something for the parameter. A centred continuum
    // coefficient multiplies a power of x, which runs from -1 to 1: its unit is the level.
    double least = 0;
    if (p.centred) {
      floor_.push_back(std::max(std::fabs(start[j]), centred_floor_fraction * level));
      continue;
    }
    switch (p.name.target) {
      case FitTarget::C0: least = unit_fraction * level; break;
      case FitTarget::C1: least = unit_fraction * level / t; break;
      case FitTarget::C2: least = unit_fraction * level / (t * t); break;
      case FitTarget::C3: least = unit_fraction * level / (t * t * t); break;
      case FitTarget::DISC_SCALE: least = unit_fraction; break;
      case FitTarget::DISC_SHIFT: break;
      case FitTarget::component:
        // TAU and the limb darkening EPSILON (EXTRA1) have no unit; EPSILON's runs from 0 to 1.
        if (p.name.field == ComponentField::TAU || p.name.field == ComponentField::EXTRA1) least = unit_fraction;
        if (p.name.field == ComponentField::AMPL || p.name.field == ComponentField::AMPL0) {
          least = unit_fraction * level;
        }
        if (p.name.field == ComponentField::WIDTH || p.name.field == ComponentField::WIDTH2) {
          least = width_floor;
        }
        break;
    }
    floor_.push_back(std::max(std::fabs(start[j]) * start_fraction, least));
  }
}

DifferenceSteps::Step DifferenceSteps::step_of(std::size_t j, std::span<const double> x,
                                               const PointModel& centre) const {
  const ParameterName& name = parameters_.free[j].name;
  if (name.target == FitTarget::DISC_SHIFT) return {disc_step_};
  // The records the parameter moves: its own and those whose same field is tied to it, each by
  // the tie's factor times the step (0: not moved). The step suits the narrowest of them.
  const auto moves = [&](std::int32_t NLINE) {
    if (NLINE == name.NLINE) return 1.0;
    for (const TiedParameter& t : parameters_.tied) {
      if (t.free_index == j && t.name.NLINE == NLINE && t.name.field == name.field) return std::fabs(t.factor);
    }
    return 0.0;
  };
  const double relative = relative_step * std::max(std::fabs(x[j]), floor_[j]);
  if (name.target == FitTarget::component && name.field == ComponentField::WIDTH) {
    // The v sin i of M and D: the disc's edge moves by at most 1/64 of its blurred width, and the
    // value by at least 16 REAL spacings.
    double scale = INFINITY;
    for (const Component& c : centre.components) {
      const double factor = moves(c.NLINE);
      const double v = factor > 0 ? edge_velocity_scale(c) / factor : 0.0;
      if (v > 0) scale = std::min(scale, v);
    }
    if (std::isfinite(scale)) {
      const double wanted = scale * width_fraction;
      const double value = std::min(relative, std::max(wanted, min_spacings * real_spacing(x[j])));
      return {value, std::max(1.0, value / wanted)};
    }
  }
  if (name.target == FitTarget::component && name.field == ComponentField::SHIFT) {
    // The spacing of the largest centre the shift moves.
    double scale = INFINITY, spacing = 0;
    for (const Component& c : centre.components) {
      const double factor = moves(c.NLINE);
      if (!(factor > 0)) continue;
      const double w = width_scale(c) / factor;
      if (w > 0) scale = std::min(scale, w);
      spacing = std::max(spacing, real_spacing(to_double(line_centre(c.settled))));
    }
    if (spacing > 0) {
      const double wanted = std::isfinite(scale) ? scale * width_fraction : 0.0;
      const double value = 2.0 * std::ceil(std::max(wanted, min_spacings * spacing) / (2.0 * spacing)) * spacing;
      return {value, wanted > 0 ? std::max(1.0, value / wanted) : 1.0};
    }
  }
  return {relative};
}

double DifferenceSteps::step(std::size_t j, std::span<const double> x, const PointModel& centre) const {
  return step_of(j, x, centre).value;
}

double DifferenceSteps::magnitude(std::size_t j, std::span<const double> x, const PointModel& centre) const {
  return step(j, x, centre) / relative_step;
}

}  // namespace kest::fit

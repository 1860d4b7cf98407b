#include "fit/difference_steps.hpp"

#include <algorithm>
#include <cmath>

#include "engine/constants.hpp"

namespace kest::fit {

namespace {

constexpr double RELATIVE_STEP = 1.0 / 128.0;
constexpr double WIDTH_FRACTION = 1.0 / 64.0;
constexpr double START_FRACTION = 1.0 / 16.0;
constexpr double UNIT_FRACTION = 0.01;
constexpr double WIDTH_FLOOR = 0.001;
constexpr double MIN_SPACINGS = 16;

// The REAL spacing just above |v|.
double real_spacing(double v) {
  const float f = std::fabs(static_cast<float>(v));
  return static_cast<double>(std::nextafter(f, INFINITY)) - static_cast<double>(f);
}

// The width scale of a settled record, in the wavelength unit (0 when it has none).
double width_scale(const ComponentRecord& r) {
  const double W = to_double(r.WIDTH);
  if (r.SHAPE == "G" || r.SHAPE == "L" || r.SHAPE == "V") return W > 0 ? 1.0 / std::sqrt(2.0 * W) : 0.0;
  if (r.SHAPE == "R") return std::fabs(W);
  if (r.SHAPE == "M") {
    const double rotation = W * to_double(LINE_CENTRE(r)) * to_double(INVERSE_LIGHT_SPEED_REAL);
    return std::hypot(rotation, to_double(r.WIDTH2));
  }
  return 0.0;
}

}  // namespace

DifferenceSteps::DifferenceSteps(const RunInputs& in, const ParameterSet& parameters) : parameters_(parameters) {
  for (const REAL x : in.spectrum.X) largest_X_ = std::max(largest_X_, std::fabs(to_double(x)));
  double level = 0;
  for (const REAL x : in.spectrum.X) level = std::max(level, std::fabs(to_double(CONTINUUM(in.header.continuum, x))));
  if (!(level > 0) || !std::isfinite(level)) level = 1;
  const double t = largest_X_ > 0 ? largest_X_ * to_double(THOUSANDTH_REAL) : 1.0;

  const auto& table = in.header.disc.DISC_X;
  const double table_spacing = table.size() > 1 ? (to_double(table.back()) - to_double(table.front())) /
                                                       static_cast<double>(table.size() - 1)
                                                 : 1.0;
  disc_step_ = std::max(std::fabs(table_spacing) * WIDTH_FRACTION, MIN_SPACINGS * real_spacing(largest_X_));

  for (const FreeParameter& p : parameters.free) {
    // The least magnitude that still means something for the parameter.
    double least = 0;
    switch (p.name.target) {
      case FitTarget::C0: least = UNIT_FRACTION * level; break;
      case FitTarget::C1: least = UNIT_FRACTION * level / t; break;
      case FitTarget::C2: least = UNIT_FRACTION * level / (t * t); break;
      case FitTarget::C3: least = UNIT_FRACTION * level / (t * t * t); break;
      case FitTarget::DISC_SCALE: least = UNIT_FRACTION; break;
      case FitTarget::DISC_SHIFT: break;
      case FitTarget::COMPONENT:
        if (p.name.field == ComponentField::TAU) least = UNIT_FRACTION;
        if (p.name.field == ComponentField::AMPL || p.name.field == ComponentField::AMPL0) {
          least = UNIT_FRACTION * level;
        }
        if (p.name.field == ComponentField::WIDTH || p.name.field == ComponentField::WIDTH2) {
          least = WIDTH_FLOOR;
        }
        break;
    }
    floor_.push_back(std::max(std::fabs(p.start) * START_FRACTION, least));
  }
}

double DifferenceSteps::step(std::size_t j, std::span<const double> x, const PointModel& centre) const {
  const ParameterName& name = parameters_.free[j].name;
  if (name.target == FitTarget::DISC_SHIFT) return disc_step_;
  if (name.target == FitTarget::COMPONENT && name.field == ComponentField::SHIFT) {
    for (const ResolvedComponent& c : centre.components) {
      if (c.NLINE != name.NLINE) continue;
      const double spacing = real_spacing(to_double(LINE_CENTRE(c.settled)));
      const double wanted = std::max(width_scale(c.settled) * WIDTH_FRACTION, MIN_SPACINGS * spacing);
      return 2.0 * std::ceil(wanted / (2.0 * spacing)) * spacing;
    }
  }
  return RELATIVE_STEP * std::max(std::fabs(x[j]), floor_[j]);
}

}  // namespace kest::fit

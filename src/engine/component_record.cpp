#include "engine/component_record.hpp"

#include "engine/constants.hpp"

namespace kest {

REAL LINE_CENTRE(const ComponentRecord& r) {
  return to_real(to_double(r.SHIFT) + to_double(r.WAVE0));
}

void PREPARE_COMPONENT(ComponentRecord& r) {
  if (r.SHAPE == "v") r.SHAPE.assign("V");
  if (r.SHAPE == "R") {
    r.WIDTH = to_real(to_double(r.WIDTH) * to_double(r.WAVE0) * to_double(INVERSE_LIGHT_SPEED_REAL));
  } else if (r.SHAPE == "G" || r.SHAPE == "L" || r.SHAPE == "V") {
    r.WIDTH = to_real(1.0 / (2.0 * to_double(r.WIDTH) * to_double(r.WIDTH)));
  }
}

bool HAS_PROFILE(const Code& SHAPE) {
  return SHAPE == "R" || SHAPE == "G" || SHAPE == "L" || SHAPE == "V" || SHAPE == "M";
}

bool CHANGES_MODEL(const Code& KIND) { return !(KIND == "S"); }

bool UNKNOWN_SHAPE(const ComponentRecord& r) { return CHANGES_MODEL(r.KIND) && !HAS_PROFILE(r.SHAPE); }

void SETTLE_COMPONENT(ComponentRecord& r, const VoigtLimits& limits) {
  if (r.KIND == "A") {
    r.AMPL = 0.0f;
    r.AMPL0 = r.TAU;
  }
  if (r.SHAPE == "V") {
    if (r.WIDTH2 < limits.VLO) r.SHAPE.assign("G");
    if (r.WIDTH2 > limits.VHI) r.SHAPE.assign("L");
  }
}

}  // namespace kest

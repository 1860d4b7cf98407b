/*
 * Reads the 13 fields of a component record and converts its WIDTH according to the shape, leaving
 * WIDTH unchanged for other shapes.
 */
#include "components/component_record.hpp"

#include "record_io/record_io.hpp"

namespace kest {

void READ_COMPONENT_RECORD(int unit, ComponentRecord& r) {
  READ_LIST(unit, {r.KIND, r.SHAPE, r.CODE3, r.WIDTH, r.WIDTH2, r.TAU, r.AMPL, r.AMPL0, r.SHIFT,
                   r.CODE4, r.WAVE0, r.EXTRA1, r.EXTRA2});
}

void PREPARE_COMPONENT(ComponentRecord& r) {
  if (r.SHAPE == "v") r.SHAPE.assign("V");
  if (r.SHAPE == "R") {
    // 1/300000 as REAL: velocity in km/s to a fraction of the wavelength.
    r.WIDTH = float(double(r.WIDTH) * double(r.WAVE0) * double(3.3333333e-06f));
  } else if (r.SHAPE == "G" || r.SHAPE == "L" || r.SHAPE == "V") {
    // For example, WIDTH 2 becomes 1/(2 * 2 * 2) = 0.125.
    r.WIDTH = float(1.0 / (2.0 * double(r.WIDTH) * double(r.WIDTH)));
  }
}

}  // namespace kest

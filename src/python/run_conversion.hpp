#pragma once
// A run between Python and C++: the plain values that main10's Python layer (main10/_run.py)
// hands over, as a dict of numbers, one-character codes, texts and numpy arrays, made into the
// inputs main10 would read from the run folder they describe, and back.
//
//   voigt_limits  (VLO, VHI)
//   title         the first line of fsm.txt
//   disc          {"mode": code, "x": float32 array, "y": float32 array, "shift": float, "scale": float}
//   calibration   {"wref1", "wref2", "ipw1", "ipw2", "fref1", "ipf1", "fref2", "ipf2", "qref1", "qref2"}
//   continuum     (C0, C1, C2, C3)
//   records       [(13 values: codes, numbers, None for a field the record's text does not hold; label)]
//   wavelength, flux   float32 arrays
//   sigma         float32 array (NaN: the record gives none) or None
//   notes         {"object", "flux_unit", "wavelengths", "source"}
#include <pybind11/pybind11.h>

#include "python/run_values.hpp"

namespace kest::python {

// Throws ModuleError (InputError) for a value main10 cannot read or hold: a number that is not
// finite or lies beyond the REAL (or INTEGER) range, a code that is not one printable character,
// arrays of different lengths, a disc-line table outside 1 to capacity entries.
RunValues run_values_of(const pybind11::dict& run, WithTexts texts);
pybind11::dict run_dict_of(const RunInputs& in, const std::vector<bool>& uncertainty_given);

}  // namespace kest::python

#pragma once
// The program-wide state of one run: fixed capacity, indexed from 1, living for the whole run.
#include <cstdint>
#include <span>

#include "record_io/fixed_text.hpp"

namespace kest {

inline constexpr std::int32_t CAPACITY = 10000;

// A fixed array indexed from 1 to N. Every loop over it is bounded by a count that the readers
// have checked against N.
template <class T, std::int32_t N>
class Array1 {
 public:
  T& operator()(std::int32_t i) { return values_[i - 1]; }
  const T& operator()(std::int32_t i) const { return values_[i - 1]; }
  // Entries 1 to count (none when count <= 0) as a span indexed from 0.
  std::span<T> first(std::int32_t count) { return {values_, count > 0 ? std::size_t(count) : 0}; }
  std::span<const T> first(std::int32_t count) const {
    return {values_, count > 0 ? std::size_t(count) : 0};
  }

 private:
  T values_[N] = {};
};

using RealArray = Array1<float, CAPACITY>;

// The 13 fields of a component record. They keep their values from record to record: a READ
// that stops early leaves the fields it does not reach as the previous record left them.
struct ComponentRecord {
  Code KIND, SHAPE, CODE3;
  float WIDTH = 0, WIDTH2 = 0, TAU = 0, AMPL = 0, AMPL0 = 0, SHIFT = 0;
  Code CODE4;
  float WAVE0 = 0, EXTRA1 = 0, EXTRA2 = 0;
};

struct ProgramState {
  float PI = 0;  // single-precision pi, set at the start of the run

  // Observed spectrum, continuum, model and the profile of the current component.
  std::int32_t N_sat = 0;
  RealArray X, Y, CONT, MODEL, PROF;

  // Voigt limits (VoigtFtn.txt).
  float VLO = 0, VHI = 0;

  // Disc line (fsm.txt header and disc-line.dat).
  Code DISC_MODE;
  std::int32_t NDISC = 0;
  RealArray DISC_X, DISC_Y;
  double DISC_SHIFT = 0, DISC_SCALE = 0;

  // Calibration reference points and continuum coefficients (fsm.txt), observed-scale
  // reference values (qdqd.txt) and the scale factors derived from them.
  float WREF1 = 0, WREF2 = 0;
  std::int32_t IPW1 = 0, IPW2 = 0;
  float FREF1 = 0;
  std::int32_t IPF1 = 0;
  float FREF2 = 0;
  std::int32_t IPF2 = 0;
  float C0 = 0, C1 = 0, C2 = 0, C3 = 0;
  float QREF1 = 0, QREF2 = 0;
  float QPERF = 0, FPERQ = 0;

  // Component loop.
  std::int32_t NLINE = 0;
  ComponentRecord REC;
  float PHALF = 0;   // half-depth level, set by absorption and emission records
  float HWIDTH = 0;  // start value and result of a half-width solver
  float XC = 0;      // line centre of the current component
  float PV = 0;      // profile value at the current sample
};

}  // namespace kest

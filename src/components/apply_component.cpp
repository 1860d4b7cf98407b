/*
 * Applies one prepared component record, held in s.REC, to the model samples of ProgramState.
 * APPLY_COMPONENT refuses a record that is not kind S and whose shape has no profile, and sets an
 * absorption's AMPL to 0 and AMPL0 to TAU. It then fills s.PROF for V and M shapes, sets PHALF for
 * kinds A and E, and runs the half-width solver for V and M. Except for kind S, it finally updates
 * MODEL over the first N_sat samples. The steps share XC, PROF, PHALF and HWIDTH through s.
 */
#include "components/apply_component.hpp"

#include <cmath>

#include "components/line_shape.hpp"
#include "outputs/error_report.hpp"
#include "profiles/profiles.hpp"
#include "record_io/record_io.hpp"

namespace kest {

namespace {

bool has_profile(const Code& shape) {
  return shape == "R" || shape == "G" || shape == "L" || shape == "V" || shape == "M";
}

// The sum is formed in double and rounded once to float.
float line_centre(const ComponentRecord& r) { return float(double(r.SHIFT) + double(r.WAVE0)); }

// The Voigt solver shows each step on the console: the half width, two blanks, the change.
class ConsoleSteps final : public VoigtStepSink {
 public:
  void step(float HW, float change) override { WRITE_LIST(CONSOLE, {HW, "  ", change}); }
};

// The half-depth level: the profile value at which the depth 1 - exp(-TAU p) is half the
// central depth; ln 2 enters as the REAL 0.6931472.
float half_depth_level(float TAU) {
  if (TAU == 0.0f) return 0.5f;
  const double tau = double(TAU);
  // Solves 1 - exp(-TAU p) = (1 - exp(-TAU))/2 for p. TAU = 1 gives (0.6931 - 0.3133)/1 ≈ 0.380,
  // and 0.5 at zero is the limit as TAU goes to 0.
  return float((double(0.6931472f) - std::log(1.0 + std::exp(-tau))) / tau);
}

void fill_profile(ProgramState& s) {
  ComponentRecord& r = s.REC;
  if (r.SHAPE == "V") {
    // A V shape whose WIDTH2 lies outside VLO..VHI becomes G or L, so neither the Voigt profile
    // nor the Voigt solver runs, and update_model evaluates LINE_SHAPE for it instead.
    if (r.WIDTH2 < s.VLO) r.SHAPE.assign("G");
    if (r.WIDTH2 > s.VHI) r.SHAPE.assign("L");
    if (r.SHAPE == "V") {
      s.XC = line_centre(r);
      VOIGT_PROFILE(r.WIDTH, r.WIDTH2, s.X.first(s.N_sat), s.XC, s.PROF.first(s.N_sat));
    }
  }
  if (r.SHAPE == "M") {
    s.XC = line_centre(r);
    try {
      ROTGAUSS_PROFILE(r.WIDTH, r.WIDTH2, s.X.first(s.N_sat), s.XC, s.PROF.first(s.N_sat));
    } catch (const NegativeRotGaussIntegrand&) {
      REPORT_ERROR(NEGATIVE_ROTGAUSS_ERROR);
      ERROR_STOP();
    }
  }
}

void solve_half_width(ProgramState& s) {
  const ComponentRecord& r = s.REC;
  const double level = double(s.PHALF);
  const double width = double(r.WIDTH);
  if (r.SHAPE == "M") {
    // HWIDTH, the mean of two expressions in the level and WIDTH, is handed to the solver together
    // with PHALF.
    s.HWIDTH = float(0.5 * (std::sqrt((1.0 - level * level) * width) +
                            std::sqrt(-std::log(level) / width)));
    s.XC = line_centre(r);
    HalfWidthOutcome outcome{};
    try {
      outcome = ROTGAUSS_HALFWIDTH(s.PHALF, s.HWIDTH, r.WIDTH, r.WIDTH2, s.XC);
    } catch (const NegativeRotGaussIntegrand&) {
      REPORT_ERROR(NEGATIVE_ROTGAUSS_ERROR);
      ERROR_STOP();
    }
    if (!outcome.converged) REPORT_NO_CONVERGENCE(ROTGAUSS_HALFWIDTH_ERROR, outcome.steps);
  }
  if (r.SHAPE == "V") {
    s.HWIDTH = float(0.5 * (std::sqrt((1.0 / level - 1.0) / (width * double(s.PI))) +
                            std::sqrt(-std::log(level) / width)));
    s.XC = line_centre(r);
    ConsoleSteps steps;
    const HalfWidthOutcome outcome = VOIGT_HALFWIDTH(s.PHALF, s.HWIDTH, r.WIDTH, r.WIDTH2, s.XC, steps);
    if (!outcome.converged) REPORT_NO_CONVERGENCE(VOIGT_HALFWIDTH_ERROR, outcome.steps);
  }
}

void update_model(ProgramState& s) {
  const ComponentRecord& r = s.REC;
  const bool from_profile_array = r.SHAPE == "V" || r.SHAPE == "M";
  const bool absorption = r.KIND == "A";
  const double tau = double(r.TAU);
  if (!from_profile_array) s.XC = line_centre(r);
  for (std::int32_t i = 1; i <= s.N_sat; ++i) {
    s.PV = from_profile_array ? s.PROF(i) : LINE_SHAPE(r.SHAPE, r.WIDTH, r.WIDTH2, s.XC, s.X(i));
    const double pv = double(s.PV);
    if (absorption) {
      // Example of an absorption: MODEL 1, TAU 1 and profile 1 give 1 * exp(-1) ≈ 0.368.
      const float e = float(std::exp(-(tau * pv)));
      s.MODEL(i) = float(double(s.MODEL(i)) * double(e));
    } else {
      const float d = r.TAU == 0.0f ? float(double(r.AMPL0) * pv)
                                    : float(double(r.AMPL) * (1.0 - std::exp(-(tau * pv))));
      s.MODEL(i) = float(double(s.MODEL(i)) + double(d));
    }
  }
}

}  // namespace

void APPLY_COMPONENT(ProgramState& s) {
  ComponentRecord& r = s.REC;
  // A shape without a profile has no defined effect on the model: refuse the record.
  if (!(r.KIND == "S") && !has_profile(r.SHAPE)) {
    REPORT_UNKNOWN_SHAPE(r.SHAPE.view(), s.NLINE);
    ERROR_STOP();
  }
  if (r.KIND == "A") {
    r.AMPL = 0.0f;
    r.AMPL0 = r.TAU;
  }
  fill_profile(s);
  // PHALF is set before solve_half_width, which reads it; a kind S record keeps the PHALF already
  // in s.
  if (r.KIND == "A" || r.KIND == "E") s.PHALF = half_depth_level(r.TAU);
  solve_half_width(s);
  if (!(r.KIND == "S")) update_model(s);
}

}  // namespace kest

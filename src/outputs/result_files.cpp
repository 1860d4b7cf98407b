#include "outputs/result_files.hpp"

#include "fixed_files.hpp"
#include "inputs/scales.hpp"
#include "record_io/record_io.hpp"

namespace kest {

namespace {

// Opens the file (replacing its contents), writes the count record and one record per sample
// with write_sample(unit, i), and closes it.
template <class WriteSample>
void write_result_file(const FixedFile& f, const ProgramState& s, WriteSample&& write_sample) {
  OPEN_UNIT(f.unit, f.name);
  WRITE_LIST(f.unit, {s.N_sat});
  for (std::int32_t i = 1; i <= s.N_sat; ++i) write_sample(f.unit, i);
  CLOSE_UNIT(f.unit);
}

float difference(float a, float b) { return float(double(a) - double(b)); }

}  // namespace

void WRITE_RESULT_FILES(const ProgramState& s) {
  write_result_file(CONTINUUM_RESULT, s, [&](int unit, std::int32_t i) {
    WRITE_LIST(unit, {s.CONT(i)});
  });
  write_result_file(MODEL_RESULT, s, [&](int unit, std::int32_t i) {
    WRITE_LIST(unit, {s.MODEL(i)});
  });
  // Observation minus model, as they stand.
  write_result_file(COMPARISON_RESULT, s, [&](int unit, std::int32_t i) {
    WRITE_LIST(unit, {s.X(i), s.MODEL(i), s.Y(i), difference(s.Y(i), s.MODEL(i))});
  });
  // Observation minus model, on the observed intensity scale.
  write_result_file(OBSERVED_SCALE_RESULT, s, [&](int unit, std::int32_t i) {
    const float model_q = MODEL_ON_OBSERVED_SCALE(s, s.MODEL(i));
    WRITE_LIST(unit, {s.X(i), model_q, s.Y(i), difference(s.Y(i), model_q)});
  });
  // Model minus observation, on the model flux scale.
  write_result_file(MODEL_SCALE_RESULT, s, [&](int unit, std::int32_t i) {
    const float observed_f = OBSERVED_ON_MODEL_SCALE(s, s.Y(i));
    WRITE_LIST(unit, {s.X(i), s.MODEL(i), observed_f, difference(s.MODEL(i), observed_f)});
  });
  // Pixels. The conversions run while the record is built: a calibration error stops the run
  // before the record is written.
  write_result_file(PIXEL_RESULT, s, [&](int unit, std::int32_t i) {
    WRITE_LIST(unit, {WAVE_TO_PIXEL(s, s.X(i)), FLUX_TO_PIXEL(s, s.MODEL(i)),
                      FLUX_TO_PIXEL(s, OBSERVED_ON_MODEL_SCALE(s, s.Y(i)))});
  });
}

}  // namespace kest

#include "outputs/result_files.hpp"

#include "outputs/error_report.hpp"
#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

namespace {

// Opens the file (replacing its contents), writes the count record and one record per sample
// with write_sample(unit, i), i from 0, and closes it.
template <class WriteSample>
void write_result_file(const FixedFile& f, const RunResults& r, WriteSample&& write_sample) {
  OPEN_UNIT(f.unit, f.name);
  WRITE_LIST(f.unit, {r.N_sat});
  for (std::size_t i = 0; i < r.X.size(); ++i) write_sample(f.unit, i);
  CLOSE_UNIT(f.unit);
}

REAL difference(REAL a, REAL b) { return to_real(to_double(a) - to_double(b)); }

}  // namespace

void WRITE_RESULT_FILES(const RunResults& r) {
  write_result_file(CONTINUUM_RESULT, r, [&](int unit, std::size_t i) {
    WRITE_LIST(unit, {r.CONT[i]});
  });
  write_result_file(MODEL_RESULT, r, [&](int unit, std::size_t i) {
    WRITE_LIST(unit, {r.MODEL[i]});
  });
  // Observation minus model, as they stand.
  write_result_file(COMPARISON_RESULT, r, [&](int unit, std::size_t i) {
    WRITE_LIST(unit, {r.X[i], r.MODEL[i], r.Y[i], difference(r.Y[i], r.MODEL[i])});
  });
  // Observation minus model, on the observed intensity scale.
  write_result_file(OBSERVED_SCALE_RESULT, r, [&](int unit, std::size_t i) {
    const REAL model_q = MODEL_ON_OBSERVED_SCALE(r.scales, r.MODEL[i]);
    WRITE_LIST(unit, {r.X[i], model_q, r.Y[i], difference(r.Y[i], model_q)});
  });
  // Model minus observation, on the model flux scale.
  write_result_file(MODEL_SCALE_RESULT, r, [&](int unit, std::size_t i) {
    const REAL observed_f = OBSERVED_ON_MODEL_SCALE(r.scales, r.Y[i]);
    WRITE_LIST(unit, {r.X[i], r.MODEL[i], observed_f, difference(r.MODEL[i], observed_f)});
  });
  // Pixels. The conversions run while the record is built: a calibration error stops the run
  // before the record is written.
  write_result_file(PIXEL_RESULT, r, [&](int unit, std::size_t i) {
    WRITE_LIST(unit, {PIXEL_OR_STOP(WAVE_TO_PIXEL(r.wavelength, r.X[i]), WAVELENGTH_CALIBRATION_ERROR),
                      PIXEL_OR_STOP(FLUX_TO_PIXEL(r.flux, r.MODEL[i]), FLUX_CALIBRATION_ERROR),
                      PIXEL_OR_STOP(FLUX_TO_PIXEL(r.flux, OBSERVED_ON_MODEL_SCALE(r.scales, r.Y[i])),
                                    FLUX_CALIBRATION_ERROR)});
  });
}

}  // namespace kest

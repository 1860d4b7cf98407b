#include "outputs/result_files.hpp"

#include "outputs/error_report.hpp"
#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

namespace {

// Opens the file (replacing its contents), writes the count record and one record per sample
// with write_sample(unit, i), i from 0, and closes it.
template <class WriteSample>
void write_result_file(RecordContext& context, const FixedFile& f, const RunResults& r, WriteSample&& write_sample) {
  OPEN_UNIT(context, f.unit, f.name);
  WRITE_LIST(context, f.unit, {r.N_sat});
  for (std::size_t i = 0; i < r.X.size(); ++i) write_sample(f.unit, i);
  CLOSE_UNIT(context, f.unit);
}

REAL difference(REAL a, REAL b) { return to_real(to_double(a) - to_double(b)); }

}  // namespace

void write_result_files(RecordContext& context, const RunResults& r) {
  write_result_file(context, continuum_result, r, [&](int unit, std::size_t i) {
    WRITE_LIST(context, unit, {r.CONT[i]});
  });
  write_result_file(context, model_result, r, [&](int unit, std::size_t i) {
    WRITE_LIST(context, unit, {r.MODEL[i]});
  });
  // Observation minus model, as they stand.
  write_result_file(context, comparison_result, r, [&](int unit, std::size_t i) {
    WRITE_LIST(context, unit, {r.X[i], r.MODEL[i], r.Y[i], difference(r.Y[i], r.MODEL[i])});
  });
  // Observation minus model, on the observed intensity scale.
  write_result_file(context, observed_scale_result, r, [&](int unit, std::size_t i) {
    const REAL model_q = model_on_observed_scale(r.scales, r.MODEL[i]);
    WRITE_LIST(context, unit, {r.X[i], model_q, r.Y[i], difference(r.Y[i], model_q)});
  });
  // Model minus observation, on the model flux scale.
  write_result_file(context, model_scale_result, r, [&](int unit, std::size_t i) {
    const REAL observed_f = observed_on_model_scale(r.scales, r.Y[i]);
    WRITE_LIST(context, unit, {r.X[i], r.MODEL[i], observed_f, difference(r.MODEL[i], observed_f)});
  });
  // Pixels. The conversions run while the record is built: a calibration error stops the run
  // before the record is written.
  write_result_file(context, pixel_result, r, [&](int unit, std::size_t i) {
    WRITE_LIST(context, unit, {pixel_or_stop(context, WAVE_TO_PIXEL(r.wavelength, r.X[i]), wavelength_calibration_error),
                      pixel_or_stop(context, FLUX_TO_PIXEL(r.flux, r.MODEL[i]), flux_calibration_error),
                      pixel_or_stop(context, FLUX_TO_PIXEL(r.flux, observed_on_model_scale(r.scales, r.Y[i])),
                                    flux_calibration_error)});
  });
}

}  // namespace kest

/*
 * Builds the inputs and expected bytes that the engine tests compare against. one_real_per_sample
 * writes a count record, then one real record per value, each formatted by write_real_text.
 * component_record fills a record's fields and fixes WAVE0 at 5000. applied_component passes a
 * record through a fresh ComponentSequence, so it is prepared, counted and settled as in a run.
 * read_inputs_of reads a folder's inputs in process, turning a RunFailure into a
 * std::runtime_error.
 */
#include "engine_test_support.hpp"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "record_io/number_text.hpp"
#include "record_io/record_io.hpp"
#include "support/record_text.hpp"

namespace kest::testing {

std::string one_real_per_sample(std::span<const float> values) {
  std::string text = integers({std::to_string(values.size())});
  for (const float v : values) {
    // write_real_text returns the number of characters it wrote, and only that many are copied, so
    // no terminator is needed in digits.
    char digits[real_text_max];
    text += reals({std::string(digits, static_cast<std::size_t>(write_real_text(v, digits)))});
  }
  return text;
}

ComponentRecord component_record(const char* kind, const char* shape, float width, float width2,
                                 float tau, float ampl, float ampl0) {
  ComponentRecord r;
  r.KIND.assign(kind);
  r.SHAPE.assign(shape);
  r.WIDTH = width;
  r.WIDTH2 = width2;
  r.TAU = tau;
  r.AMPL = ampl;
  r.AMPL0 = ampl0;
  r.WAVE0 = 5000.0f;
  return r;
}

Component applied_component(const ComponentRecord& read, VoigtLimits limits) {
  ComponentSequence sequence(limits);
  // A new sequence per call means every component comes back as record 1, with nothing carried
  // over from an earlier one.
  sequence.record() = read;
  return sequence.next().component;
}

RunInputs read_inputs_of(const RunFolder& folder, const SpectrumReading& reading) {
  RecordContext context(folder.path().string() + "/");
  try {
    return read_run_inputs(context, reading);
  } catch (const RunFailure& failure) {
    // Rethrowing as std::runtime_error lets the tests catch a standard type whose what() is the
    // one-line failure text.
    throw std::runtime_error(failure_line(failure));
  }
}

}  // namespace kest::testing

#pragma once
// The six result files, written at the end of the run in this order: continum.txt,
// ViderOut.txt, RDF0.txt, RDF.txt, RDF1.txt, RDF2.txt. Each holds the count N_sat, then one
// record per sample in the order of the observed spectrum.
#include <cstdint>
#include <span>

#include "engine/scales.hpp"
#include "record_io/record_context.hpp"

namespace kest {

struct RunResults {
  std::int32_t N_sat = 0;  // the count record (a negative count reads no sample)
  std::span<const REAL> X, Y, CONT, MODEL;
  WavelengthCalibration wavelength;
  FluxCalibration flux;
  FluxScales scales;
};

// Writes the six files; the pixel conversions of RDF2.txt run while each record is built, so a
// calibration error stops the run before that record is written.
void write_result_files(RecordContext& context, const RunResults& r);

}  // namespace kest

#pragma once
// The result files of a main10 run read back as values: the comparison files RDF.txt and
// RDF1.txt and the continuum continum.txt. Each starts with its sample count and holds one
// record per sample in the order of the observed spectrum.
#include <string>
#include <string_view>
#include "errors/command_error.hpp"
#include <vector>

#include "engine/real_arithmetic.hpp"
#include "record_io/record_context.hpp"

namespace kest {

// One sample record of a comparison file. RDF.txt holds the observed scale and a difference of
// observation minus model; RDF1.txt the model flux scale and a difference of model minus
// observation.
struct ComparisonRecord {
  REAL wavelength = 0;
  REAL model = 0;
  REAL observation = 0;
  REAL difference = 0;
};

// Each reads a result file (a fixed name in the context's folder) and throws an input error
// naming the file when it is missing, empty, not a regular file, truncated, garbled or announces
// an impossible sample count. Nothing is created or changed.
std::vector<ComparisonRecord> read_comparison_file(RecordContext& context, std::string_view name);
std::vector<REAL> read_continuum_file(RecordContext& context, std::string_view name);

}  // namespace kest

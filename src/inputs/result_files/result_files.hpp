#pragma once
// The result files of a main10 run read back as values: the comparison files RDF.txt and
// RDF1.txt and the continuum continum.txt. Each starts with its sample count and holds one
// record per sample in the order of the observed spectrum.
#include <string>
#include <vector>

namespace kest {

// One sample record of a comparison file. RDF.txt holds the observed scale and a difference of
// observation minus model; RDF1.txt the model flux scale and a difference of model minus
// observation.
struct ComparisonRecord {
  float wavelength = 0;
  float model = 0;
  float observation = 0;
  float difference = 0;
};

// Each throws InputError naming the file when it is missing, empty, not a regular file,
// truncated, garbled or announces an impossible sample count. Nothing is created or changed.
std::vector<ComparisonRecord> read_comparison_file(const std::string& name);
std::vector<float> read_continuum_file(const std::string& name);

}  // namespace kest

#pragma once
// Small FITS files made for a test through CFITSIO: an image of 32-bit floats with the axes and
// header keywords given.
#include <string>
#include <utility>
#include <vector>

namespace kest::testing {

struct FitsKeyword {
  std::string name;
  std::string value;  // a FITS value as written in a card: 3500.0, 'LINEAR', T
};

// Writes `path` (replacing it) with a primary array of the given axes and the values in FITS
// order (first axis fastest); gzip-compressed when the name ends in ".gz". Throws
// std::runtime_error when CFITSIO fails.
void write_fits(const std::string& path, const std::vector<long>& axes, const std::vector<float>& values,
                const std::vector<FitsKeyword>& keywords);

}  // namespace kest::testing

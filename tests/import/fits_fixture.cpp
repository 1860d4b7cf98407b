/*
 * Writes a small FITS test file through CFITSIO. It removes any old file at the path, creates the
 * new one, writes a 32-bit float primary image with the given axes, and adds each keyword as a raw
 * header card. It then writes the values if there are any and closes the file. It throws if
 * CFITSIO's shared status is nonzero at the end.
 */
#include "import/fits_fixture.hpp"

#include <fitsio.h>

#include <cstdio>
#include <stdexcept>

namespace kest::testing {

void write_fits(const std::string& path, const std::vector<long>& axes, const std::vector<float>& values,
                const std::vector<FitsKeyword>& keywords) {
  // CFITSIO will not create a file over an existing one. A failed remove, as when no file exists
  // yet, is ignored.
  std::remove(path.c_str());
  fitsfile* file = nullptr;
  int status = 0;
  // CFITSIO compresses a file whose name ends in ".gz" with gzip when it closes it.
  const bool gzip = path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0;
  if (gzip) {
    fits_create_file(&file, path.c_str(), &status);
  } else {
    fits_create_diskfile(&file, path.c_str(), &status);
  }
  std::vector<long> sizes = axes;
  fits_create_img(file, FLOAT_IMG, static_cast<int>(sizes.size()), sizes.data(), &status);
  for (const FitsKeyword& k : keywords) {
    std::string card = k.name;
    // Pads the name to the 8-column keyword field of a card, so that "= " falls in columns 9 and
    // 10 and the value follows it.
    card.resize(8, ' ');
    card += "= " + k.value;
    char text[FLEN_CARD] = {};
    std::snprintf(text, sizeof text, "%s", card.c_str());
    fits_write_record(file, text, &status);
  }
  if (!values.empty()) {
    std::vector<float> data = values;
    fits_write_img(file, TFLOAT, 1, static_cast<LONGLONG>(data.size()), data.data(), &status);
  }
  fits_close_file(file, &status);
  // Every call passes the same status, and CFITSIO skips its work once the status is nonzero. One
  // check after closing therefore covers every step, including the close.
  if (status != 0) throw std::runtime_error("cannot write the FITS fixture " + path);
}

}  // namespace kest::testing

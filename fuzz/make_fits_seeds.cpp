// Writes the seed corpus of the import_fits fuzz target: small FITS files made through CFITSIO,
// valid ones and ones with missing, contradictory or absurd keywords or truncated data, each
// after the target's option bytes (a row byte and the selection bytes, imported_samples.hpp).
// Usage: kest_make_fits_seeds FOLDER (fuzz/corpus/import_fits); see make_seed_corpora.py.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "import/fits_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using kest::testing::FitsKeyword;

struct FitsSeed {
  const char* name;
  std::uint8_t rows;       // row byte: --row (byte % 4) and --error-row (byte / 4 % 4), 0 for none
  std::uint8_t selection;  // 1: a window, 2: --air, 4: --vacuum
  std::uint8_t window_low, window_high;
  std::vector<long> axes;
  std::vector<float> values;
  std::vector<FitsKeyword> keywords;
  std::size_t cut_to = 0;  // bytes kept of the file (0: all)
};

// A spectrum of `n` samples: a continuum near 1 with one absorption line in the middle.
std::vector<float> line_profile(int n, int rows = 1) {
  std::vector<float> values;
  for (int row = 0; row < rows; ++row) {
    for (int i = 0; i < n; ++i) {
      const double x = (i - n / 2) / 3.0;
      values.push_back(static_cast<float>(row == 0 ? 1.0 - 0.6 * std::exp(-x * x) : 0.01 * (row + i % 3)));
    }
  }
  return values;
}

// One FITS header block holds 36 cards of 80 bytes.
constexpr std::size_t FITS_BLOCK = 2880;

std::vector<FitsSeed> seeds() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> odd_values = line_profile(12, 2);
  odd_values[3] = nan;
  odd_values[5] = inf;
  odd_values[12 + 2] = 0.0f;   // uncertainties: zero and negative are left out
  odd_values[12 + 4] = -1.0f;
  return {
      {"linear_angstrom", 0, 0, 0, 0, {40}, line_profile(40),
       {{"CRVAL1", "6500.0"}, {"CDELT1", "0.5"}, {"CRPIX1", "1.0"}, {"CTYPE1", "'WAVE'"},
        {"CUNIT1", "'Angstrom'"}}},
      {"log_linear_rows_with_error_row", 1, 1, 50, 200, {30, 3}, line_profile(30, 3),
       {{"CRVAL1", "3.8"}, {"CDELT1", "1.0E-4"}, {"DC-FLAG", "1"}, {"ARRAY1", "'SPECTRUM'"},
        {"ARRAY2", "'CONTINUUM'"}, {"ARRAY3", "'ERROR'"},
        {"WAT1_001", "'wtype=linear label=Wavelength units=angstroms'"}}},
      {"sdss_coefficients_contradicted_vacuum", 0, 2, 0, 0, {30, 2}, line_profile(30, 2),
       {{"COEFF0", "3.58"}, {"COEFF1", "1.0E-4"}, {"CRVAL1", "3.6"}, {"CD1_1", "2.0E-4"}, {"DC-FLAG", "0"},
        {"VACUUM", "T"}, {"AIRORVAC", "'vac'"}, {"ARRAY2", "'ERROR'"}}},
      {"nanometres_by_w0_wpc_disagreeing", 0, 0, 0, 0, {20}, line_profile(20),
       {{"W0", "650.0"}, {"WPC", "0.05"}, {"CDELT1", "0.06"}, {"CUNIT1", "'nm'"}, {"DISPTYPE", "'log'"}}},
      {"step_missing", 0, 0, 0, 0, {20}, line_profile(20), {{"CRVAL1", "6500.0"}, {"CTYPE1", "'WAVE-TAB'"}}},
      {"absurd_keywords", 0, 0, 0, 0, {20}, line_profile(20),
       {{"CRVAL1", "400.0"}, {"CDELT1", "-1.0E300"}, {"CRPIX1", "-5.0E9"}, {"DC-FLAG", "1"}, {"CUNIT1", "'parsec'"}}},
      {"undefined_pixels_and_bad_uncertainties", 4 * 2 + 1, 0, 0, 0, {12, 2}, odd_values,
       {{"CRVAL1", "4861.0"}, {"CD1_1", "0.25"}, {"CRPIX1", "6.0"}}},
      {"truncated_data", 0, 0, 0, 0, {1000}, line_profile(1000),
       {{"CRVAL1", "6500.0"}, {"CDELT1", "0.1"}}, FITS_BLOCK + 512},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path folder(argv[1]);
  fs::create_directories(folder);
  const fs::path scratch = fs::temp_directory_path() / ("kest-fits-seed-" + std::to_string(::getpid()) + ".fits");
  for (const FitsSeed& seed : seeds()) {
    kest::testing::write_fits(scratch.string(), seed.axes, seed.values, seed.keywords);
    std::ifstream in(scratch, std::ios::binary);
    std::string fits{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (seed.cut_to != 0 && seed.cut_to < fits.size()) fits.resize(seed.cut_to);
    std::ofstream out(folder / seed.name, std::ios::binary | std::ios::trunc);
    out << static_cast<char>(seed.rows) << static_cast<char>(seed.selection) << static_cast<char>(seed.window_low)
        << static_cast<char>(seed.window_high) << fits;
  }
  fs::remove(scratch);
  return 0;
}

#include "errors/command_error.hpp"
#include "inputs/spectra/fits_spectrum.hpp"

#include <fitsio.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "inputs/spectra/keyword_text.hpp"
#include "inputs/spectra/wavelength_axis.hpp"
#include "record_io/printable_text.hpp"

namespace kest::spectra {

namespace {

// The largest number of axes CFITSIO is asked about; FITS allows up to 999, a spectrum has one or
// two, so three tell enough.
constexpr int axes_asked = 3;
// Pixels read from the file at a time: 8 MB of doubles.
constexpr long pixels_per_read = 1L << 20;

std::string cfitsio_text(int status) {
  char text[FLEN_STATUS] = {};
  fits_get_errstatus(status, text);
  return text;
}

// An open FITS file, closed when it goes out of scope.
class FitsFile {
 public:
  explicit FitsFile(const std::string& path) {
    int status = 0;
    // The disk-file open takes the name literally: no extended file-name syntax such as "[1]".
    if (fits_open_diskfile(&file_, path.c_str(), READONLY, &status) != 0) {
      fits_clear_errmsg();
      file_ = nullptr;
      throw input_error("not a FITS file that can be read (" + cfitsio_text(status) + ")");
    }
  }
  ~FitsFile() {
    int status = 0;
    if (file_ != nullptr) fits_close_file(file_, &status);
    fits_clear_errmsg();
  }
  FitsFile(const FitsFile&) = delete;
  FitsFile& operator=(const FitsFile&) = delete;

  std::optional<double> number(const char* name) const {
    double value = 0.0;
    int status = 0;
    fits_read_key(file_, TDOUBLE, name, &value, nullptr, &status);
    if (status == KEY_NO_EXIST || status == VALUE_UNDEFINED) {
      fits_clear_errmsg();
      return std::nullopt;
    }
    if (status != 0) {
      fits_clear_errmsg();
      throw input_error(std::string("keyword ") + name + " is not a number");
    }
    return value;
  }

  // A text value with its bytes outside printable ASCII shown as escapes ("\x1b"): FITS allows
  // none in a header, yet CFITSIO hands on what the file holds, and such texts reach messages.
  std::optional<std::string> text(const char* name) const {
    char value[FLEN_VALUE] = {};
    int status = 0;
    fits_read_key(file_, TSTRING, name, value, nullptr, &status);
    if (status != 0) {
      fits_clear_errmsg();
      return std::nullopt;
    }
    return printable(value);
  }

  std::optional<bool> logical(const char* name) const {
    int value = 0;
    int status = 0;
    fits_read_key(file_, TLOGICAL, name, &value, nullptr, &status);
    if (status != 0) {
      fits_clear_errmsg();
      return std::nullopt;
    }
    return value != 0;
  }

  // IRAF splits a long WAT text over WATa_001, WATa_002, ...; joined again here.
  std::optional<std::string> wat(int axis) const {
    std::optional<std::string> joined;
    for (int part = 1; part <= 999; ++part) {
      char name[FLEN_KEYWORD] = {};
      std::snprintf(name, sizeof name, "WAT%d_%03d", axis, part);
      const auto piece = text(name);
      if (!piece) break;
      joined = joined.value_or("") + *piece;
    }
    return joined;
  }

  // The names of the header's keywords, in header order.
  std::vector<std::string> keyword_names() const {
    int status = 0, count = 0;
    fits_get_hdrspace(file_, &count, nullptr, &status);
    std::vector<std::string> names;
    for (int n = 1; status == 0 && n <= count; ++n) {
      char name[FLEN_KEYWORD] = {}, value[FLEN_VALUE] = {};
      if (fits_read_keyn(file_, n, name, value, nullptr, &status) == 0) names.emplace_back(name);
    }
    fits_clear_errmsg();
    return names;
  }

  std::vector<long> axes() const {
    int status = 0, naxis = 0;
    fits_get_img_dim(file_, &naxis, &status);
    if (status != 0) throw input_error("unreadable primary array (" + cfitsio_text(status) + ")");
    if (naxis == 0) {
      throw input_error("the primary array holds no data (spectra in table extensions are not read)");
    }
    if (naxis > 2) {
      throw input_error("the primary array has " + std::to_string(naxis) +
                          " axes; a spectrum has one, or two with one spectrum a row");
    }
    long sizes[axes_asked] = {};
    fits_get_img_size(file_, axes_asked, sizes, &status);
    if (status != 0) throw input_error("unreadable primary array (" + cfitsio_text(status) + ")");
    return std::vector<long>(sizes, sizes + naxis);
  }

  // Row `row` (from 1) of the primary array as doubles; undefined pixels become NaN. Read in
  // pieces, so that a header claiming more data than the file holds fails at the end of the file
  // rather than asking for the memory it claims.
  std::vector<double> row(long row, long length) const {
    std::vector<double> values;
    double undefined = std::numeric_limits<double>::quiet_NaN();
    for (long read = 0; read < length;) {
      const long count = std::min(pixels_per_read, length - read);
      const std::size_t done = values.size();
      values.resize(done + static_cast<std::size_t>(count));
      long first[2] = {read + 1, row};
      read += count;
      int any_undefined = 0, status = 0;
      fits_read_pix(file_, TDOUBLE, first, count, &undefined, values.data() + done, &any_undefined, &status);
      if (status != 0) {
        fits_clear_errmsg();
        throw input_error("cannot read row " + std::to_string(row) + " of the primary array (" +
                            cfitsio_text(status) + ")");
      }
    }
    return values;
  }

 private:
  fitsfile* file_ = nullptr;
};

AxisKeywords axis_keywords(const FitsFile& fits) {
  AxisKeywords k;
  k.crval1 = fits.number("CRVAL1");
  k.cdelt1 = fits.number("CDELT1");
  k.cd1_1 = fits.number("CD1_1");
  k.crpix1 = fits.number("CRPIX1");
  k.dc_flag = fits.number("DC-FLAG");
  k.coeff0 = fits.number("COEFF0");
  k.coeff1 = fits.number("COEFF1");
  k.w0 = fits.number("W0");
  k.wpc = fits.number("WPC");
  k.ctype1 = fits.text("CTYPE1");
  k.cunit1 = fits.text("CUNIT1");
  k.disptype = fits.text("DISPTYPE");
  k.wat0 = fits.wat(0);
  k.wat1 = fits.wat(1);
  return k;
}

// "ARRAY3 = 'ERROR'" when the row is named, else "".
std::string row_name(const FitsFile& fits, long row) {
  const std::string key = "ARRAY" + std::to_string(row);
  const auto name = fits.text(key.c_str());
  return name ? " (" + key + " = '" + *name + "')" : "";
}

// The first row other than the spectrum's that an ARRAYn keyword names ERROR. The header is
// walked once: the row count comes from the file and may be far larger than its keywords.
std::optional<long> row_named_error(const FitsFile& fits, long rows, long spectrum_row) {
  std::optional<long> first;
  for (const std::string& key : fits.keyword_names()) {
    if (key.size() <= 5 || key.compare(0, 5, "ARRAY") != 0 || key[5] == '0') continue;
    long r = 0;
    const char* digits_end = key.data() + key.size();
    const auto [end, error] = std::from_chars(key.data() + 5, digits_end, r);
    if (error != std::errc() || end != digits_end || r < 1 || r > rows || r == spectrum_row) continue;
    if (first && *first <= r) continue;
    const auto name = fits.text(key.c_str());
    if (name && lower_case(without_padding(*name)) == "error") first = r;
  }
  return first;
}

void check_row(long row, long rows, const char* what) {
  if (row < 1 || row > rows) {
    throw input_error(std::string(what) + " " + std::to_string(row) + " is out of range: the array has " +
                        std::to_string(rows) + (rows == 1 ? " row" : " rows"));
  }
}

// AIRORVAC starts with `start` ("vac" or "air"), in any case.
bool air_or_vacuum_says(const FitsFile& fits, const std::string& start) {
  const auto air_or_vacuum = fits.text("AIRORVAC");
  return air_or_vacuum && lower_case(without_padding(*air_or_vacuum)).rfind(start, 0) == 0;
}

bool says_vacuum(const FitsFile& fits) {
  return fits.logical("VACUUM").value_or(false) || air_or_vacuum_says(fits, "vac");
}

bool says_air(const FitsFile& fits) {
  return !fits.logical("VACUUM").value_or(true) || air_or_vacuum_says(fits, "air");
}

std::string text_or_empty(const FitsFile& fits, const char* name) {
  return without_padding(fits.text(name).value_or(""));
}

}  // namespace

ImportedSpectrum read_fits_spectrum(const std::string& path, const FitsRows& rows) {
  const FitsFile fits(path);
  const std::vector<long> axes = fits.axes();
  const long length = axes[0];
  const long row_count = axes.size() == 2 ? axes[1] : 1;
  if (length < 1 || row_count < 1) throw input_error("the primary array holds no data");

  const long spectrum_row = rows.spectrum.value_or(1);
  check_row(spectrum_row, row_count, "row");
  std::optional<long> uncertainty_row = rows.uncertainty;
  if (uncertainty_row) {
    check_row(*uncertainty_row, row_count, "uncertainty row");
  } else if (row_count > 1) {
    uncertainty_row = row_named_error(fits, row_count, spectrum_row);
  }

  const WavelengthAxis axis = choose_wavelength_axis(axis_keywords(fits));

  ImportedSpectrum spectrum;
  spectrum.convention = axis.convention;
  spectrum.convention_text = axis.description;
  spectrum.disagreements = axis.disagreements;
  spectrum.vacuum = says_vacuum(fits);
  spectrum.air = says_air(fits);
  spectrum.object = text_or_empty(fits, "OBJECT");
  spectrum.flux_unit = text_or_empty(fits, "BUNIT");
  spectrum.fluxes = fits.row(spectrum_row, length);
  spectrum.wavelengths.reserve(static_cast<std::size_t>(length));
  for (long p = 1; p <= length; ++p) {
    const double w = axis.wavelength(p);
    if (!std::isfinite(w) || w <= 0.0) {
      throw input_error("no usable wavelength axis: " + axis.description + " gives wavelength " +
                          std::to_string(w) + " at pixel " + std::to_string(p));
    }
    spectrum.wavelengths.push_back(w);
  }
  if (row_count > 1) {
    spectrum.origin = "row " + std::to_string(spectrum_row) + " of " + std::to_string(row_count) +
                      row_name(fits, spectrum_row);
  }
  if (uncertainty_row) {
    spectrum.uncertainties = fits.row(*uncertainty_row, length);
    spectrum.origin += (spectrum.origin.empty() ? "" : ", ") + std::string("uncertainties from row ") +
                       std::to_string(*uncertainty_row) + row_name(fits, *uncertainty_row);
  }
  return spectrum;
}

}  // namespace kest::spectra

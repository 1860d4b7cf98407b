#include "errors/command_error.hpp"
#include "inputs/spectra/spectrum_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace kest::spectra {

namespace {

// Every FITS file starts with this keyword and value indicator in its first 80-byte card.
constexpr std::string_view fits_start = "SIMPLE  =";
// The first two bytes of a gzip file; CFITSIO reads gzip-compressed FITS files (".fits.gz").
constexpr std::string_view gzip_start = "\x1f\x8b";

std::ifstream open_or_throw(const std::string& path) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) throw input_error("is a folder, not a spectrum file");
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw input_error(std::string("cannot open: ") + (errno != 0 ? std::strerror(errno) : "unknown error"));
  }
  return in;
}

}  // namespace

SpectrumFormat spectrum_format(const std::string& path) {
  std::ifstream in = open_or_throw(path);
  char start[fits_start.size()] = {};
  in.read(start, sizeof start);
  const std::string_view read(start, static_cast<std::size_t>(in.gcount()));
  const bool fits = read == fits_start || read.substr(0, gzip_start.size()) == gzip_start;
  return fits ? SpectrumFormat::fits : SpectrumFormat::text;
}

ImportedSpectrum read_spectrum(const std::string& path, const FitsRows& rows, const TextColumns& columns) {
  if (spectrum_format(path) == SpectrumFormat::fits) return read_fits_spectrum(path, rows);
  std::ifstream in = open_or_throw(path);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw input_error("cannot read the file");
  return read_text_spectrum(bytes, columns);
}

}  // namespace kest::spectra

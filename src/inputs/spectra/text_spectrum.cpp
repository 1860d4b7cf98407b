/*
 * Turns the bytes of a text table into an ImportedSpectrum, one sample per data line. The bytes
 * are cut at each newline, then each line loses everything from its first '#' and its outer
 * blanks, and empty lines are skipped. fields_of splits what is left, and parse_number reads the
 * wanted columns. Any error stops the whole read and names the line number and, for a bad value,
 * the quoted field.
 */
#include "errors/command_error.hpp"
#include "inputs/spectra/text_spectrum.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "record_io/printable_text.hpp"

namespace kest::spectra {

namespace {

// A value quoted in an error message is cut to this many characters.
constexpr std::size_t quoted_value_chars = 40;

// No '\n' is needed, since lines are already cut there; '\r' lets lines ending in CRLF lose their
// carriage return.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// The fields of one data line: split at commas when it has any, else at runs of blanks.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  // With commas, empty fields are kept: "1,,2" gives three fields, the middle one empty, which
  // parse_number then rejects if that column is read.
  if (line.find(',') != std::string_view::npos) {
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = line.find(',', start);
      fields.push_back(trimmed(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    return fields;
  }
  // Blank runs never give an empty field: "  1  2 " gives two fields.
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && is_blank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !is_blank(line[at])) ++at;
    if (at > start) fields.push_back(line.substr(start, at - start));
  }
  return fields;
}

// The value's first characters, bytes outside printable ASCII shown as escapes ("\x1b").
std::string quoted(std::string_view value) {
  std::string text = printable(value.substr(0, quoted_value_chars));
  if (value.size() > quoted_value_chars) text += "...";
  return "'" + text + "'";
}

}  // namespace

std::optional<double> parse_number(std::string_view field) {
  // from_chars takes no leading "+" and no Fortran exponent letter D; both are common in tables.
  if (field.size() > 1 && field[0] == '+' && field[1] != '-' && field[1] != '+') field.remove_prefix(1);
  std::string text(field);
  const auto exponent = text.find_first_of("Dd");
  const bool letters_only_for_nan_or_inf = text.find_first_of("aAfFiInN") != std::string::npos;
  // Only the first D or d is rewritten, and only in a field without those letters: "1.5D3" reads
  // as 1500.
  if (exponent != std::string::npos && !letters_only_for_nan_or_inf) text[exponent] = 'e';
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // The whole field must be consumed, so "12abc" is not read as 12.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

ImportedSpectrum read_text_spectrum(std::string_view bytes, const TextColumns& columns) {
  if (bytes.find('\0') != std::string_view::npos) {
    throw input_error("neither a FITS file nor a text table (it holds binary bytes)");
  }
  ImportedSpectrum spectrum;
  spectrum.convention = WavelengthConvention::text_column;
  spectrum.convention_text = "text column " + std::to_string(columns.wavelength);
  const int last_column = std::max({columns.wavelength, columns.flux, columns.uncertainty.value_or(0)});

  std::size_t line_number = 0, start = 0;
  while (start < bytes.size()) {
    const std::size_t newline = bytes.find('\n', start);
    std::string_view line = bytes.substr(start, newline == std::string_view::npos ? newline : newline - start);
    // A last line without a newline is still read.
    start = newline == std::string_view::npos ? bytes.size() : newline + 1;
    ++line_number;
    // A '#' anywhere starts a comment: "6563 1.2 # H-alpha" keeps two fields.
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;

    const std::vector<std::string_view> fields = fields_of(line);
    const std::string where = "line " + std::to_string(line_number);
    // Each data line needs at least as many fields as the highest column asked for; further fields
    // are ignored.
    if (static_cast<int>(fields.size()) < last_column) {
      throw input_error(where + " has " + std::to_string(fields.size()) + " column" +
                          (fields.size() == 1 ? "" : "s") + "; column " + std::to_string(last_column) +
                          " is needed");
    }
    auto number_in = [&](int column) {
      const std::string_view field = fields[static_cast<std::size_t>(column - 1)];
      const auto value = parse_number(field);
      if (!value) {
        throw input_error(where + ", column " + std::to_string(column) + ": " + quoted(field) +
                            " is not a number (comment lines start with #)");
      }
      return *value;
    };
    // The columns are read in this order, so the first bad one is reported; a throw leaves the
    // columns unequal only in a spectrum that is then discarded.
    spectrum.wavelengths.push_back(number_in(columns.wavelength));
    spectrum.fluxes.push_back(number_in(columns.flux));
    if (columns.uncertainty) spectrum.uncertainties.push_back(number_in(*columns.uncertainty));
  }
  // Without any data line the spectrum comes back with no samples.
  return spectrum;
}

}  // namespace kest::spectra

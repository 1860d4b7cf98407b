// Text tables: separators, comments, line ends, the columns chosen, number forms, and the lines
// that cannot be read.
#include <gtest/gtest.h>
#include "errors/command_error.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "inputs/spectra/text_spectrum.hpp"

namespace kest::spectra {
namespace {

// One table to read: its bytes, the columns asked for, and the values expected. An empty
// uncertainties vector means no uncertainty column is read.
struct TableCase {
  const char* what;
  std::string bytes;
  TextColumns columns;
  std::vector<double> wavelengths, fluxes, uncertainties;
};

TEST(TextSpectrum, ReadsTables) {
  // TextColumns gives the wavelength, flux and optional uncertainty columns, counted from 1. The
  // out-of-order case shows it: {4, 2} takes wavelengths from column 4 (1.5, 1.6) and fluxes from
  // column 2, while the empty {} reads columns 1 and 2. The number forms include the exponent
  // letter D, so 1.5D3 reads as 1500.
  const TableCase cases[] = {
      {"blanks, tabs, comments, empty lines, CR LF, no final line end",
       "# wavelength flux\n6500.0 1.0\n\n  6500.5\t0.9   # a note\r\n6501 0.8", {}, {6500.0, 6500.5, 6501.0},
       {1.0, 0.9, 0.8}, {}},
      {"commas with an uncertainty column", "# wave, flux, sigma\n6500.0, 1.5, 0.1\n6501.0,1.4,0.2\n",
       {1, 2, 3}, {6500.0, 6501.0}, {1.5, 1.4}, {0.1, 0.2}},
      {"columns chosen out of order", "1 6500 9 1.5\n2 6501 9 1.6\n", {4, 2}, {1.5, 1.6}, {6500.0, 6501.0}, {}},
      {"number forms", "+6500 1.5D3\n6501 -2.5e-1\n6502 1.5d+2\n6503 .5\n", {},
       {6500.0, 6501.0, 6502.0, 6503.0}, {1500.0, -0.25, 150.0, 0.5}, {}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportedSpectrum s = read_text_spectrum(c.bytes, c.columns);
    EXPECT_EQ(s.wavelengths, c.wavelengths);
    EXPECT_EQ(s.fluxes, c.fluxes);
    EXPECT_EQ(s.uncertainties, c.uncertainties);
    // The reader sets text_column and leaves vacuum false on each of these tables, whatever their
    // comment lines say.
    EXPECT_EQ(s.convention, WavelengthConvention::text_column);
    EXPECT_FALSE(s.vacuum);
  }
}

// nan, inf and -Infinity are read as values and not refused, so select_samples can leave them out
// and count them under flux_not_finite.
TEST(TextSpectrum, KeepsNonFiniteValuesForTheSelectionToCount) {
  const ImportedSpectrum s = read_text_spectrum("6500 nan\n6501 inf\n6502 -Infinity\n", {});
  ASSERT_EQ(s.fluxes.size(), 3u);
  EXPECT_TRUE(std::isnan(s.fluxes[0]));
  EXPECT_EQ(s.fluxes[1], HUGE_VAL);
  EXPECT_EQ(s.fluxes[2], -HUGE_VAL);
}

struct BadTableCase {
  const char* what;
  std::string bytes;
  TextColumns columns;
  std::string message;
};

TEST(TextSpectrum, RefusesUnreadableLinesNamingLineAndColumn) {
  const BadTableCase cases[] = {
      {"a word among the numbers", "6500 1.0\n6501 abc\n", {},
       "line 2, column 2: 'abc' is not a number (comment lines start with #)"},
      {"an uncommented header", "wave flux\n6500 1\n", {},
       "line 1, column 1: 'wave' is not a number (comment lines start with #)"},
      {"a short line", "6500 1.0\n# x\n6501\n", {}, "line 3 has 1 column; column 2 is needed"},
      {"an uncertainty column missing", "6500 1.0\n", {1, 2, 3}, "line 1 has 2 columns; column 3 is needed"},
      {"an empty field between commas", "6500,,1\n", {}, "line 1, column 2: '' is not a number (comment lines start with #)"},
      {"a half number", "6500 1.5E\n", {}, "line 1, column 2: '1.5E' is not a number (comment lines start with #)"},
      {"binary bytes", std::string("\x7f" "ELF\x02\x01\x01\x00\x00", 9), {},
       "neither a FITS file nor a text table (it holds binary bytes)"},
      {"a long word is cut in the message", "6500 " + std::string(50, 'x') + "\n", {},
       "line 1, column 2: '" + std::string(40, 'x') + "...' is not a number (comment lines start with #)"},
      {"control bytes, escape sequences and invalid UTF-8 shown as escapes",
       "6500 \x1b[31m\x07\xc3\x28\\\n", {},
       "line 1, column 2: '\\x1b[31m\\x07\\xc3(\\\\' is not a number (comment lines start with #)"},
      {"a long word is cut before its escapes", "6500 " + std::string(39, 'x') + "\x1b\x1b\n", {},
       "line 1, column 2: '" + std::string(39, 'x') + "\\x1b...' is not a number (comment lines start with #)"},
  };
  for (const BadTableCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      read_text_spectrum(c.bytes, c.columns);
      // Reached only when read_text_spectrum returned without throwing a CommandError.
      ADD_FAILURE() << "accepted";
    } catch (const CommandError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// parse_number gives no value for a lone or doubled sign, a half exponent, a second point, a hex
// form, a trailing letter or the empty string. It also gives none for 1e400, which lies beyond the
// double range.
TEST(TextSpectrum, NumberForms) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"1.5e3", 1500.0}, {"1.5D3", 1500.0}, {"+7", 7.0},           {"-.5", -0.5},
      {"5.", 5.0},       {"1.5E", {}},      {"1.5.2", {}},         {"--1", {}},
      {"+", {}},         {"", {}},          {"+-1", {}},           {"0x10", {}},
      {"12a", {}},       {"1e400", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_number(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace kest::spectra

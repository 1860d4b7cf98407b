// The catalogue written: CSV with RFC 4180 quoting and numbers that read back exactly, and a FITS
// binary table that CFITSIO reads back with its columns, units, values, nulls and history; the
// same table gives the same bytes.
#include <fitsio.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include "catalogue/catalogue_files.hpp"
#include "catalogue_fixture.hpp"
#include "support/temporary_folder.hpp"

namespace kest::catalogue {
namespace {

// The ok run's file name holds a comma, spaces and quotes, which the CSV must quote; the failed
// run's name holds two non-ASCII bytes and its reason a newline, which the FITS text cannot carry
// as they are.
CatalogueTable two_runs() {
  CatalogueBuilder builder;
  RunSummary ok;
  ok.file = "spectra/a,b \"x\".fits";
  ok.notes.object = "HD 116608";
  ok.ok = true;
  take_report(parse_json(testing::report_json()), ok);
  RunSummary failed;
  failed.file = "spectra/b\xC3\xA9.fits";
  failed.reason = "import: line 1\nhas 1 column";
  // The ok run is added first; finish sorts the rows by file, and "spectra/a..." sorts before
  // "spectra/b...".
  builder.add(ok);
  builder.add(failed);
  return builder.finish();
}

TEST(CatalogueCsv, FieldsAreQuotedAndNumbersReadBackExactly) {
  const std::string csv = catalogue_csv(two_runs());
  const std::string header = csv.substr(0, csv.find('\n'));
  EXPECT_EQ(header,
            "file,object,status,reason,chi2,dof,reduced_chi2,2.AMPL0,2.AMPL0_sigma,2.WIDTH,2.WIDTH_sigma,C0,"
            "C0_sigma,3.SHIFT,3.SHIFT_sigma,2.half_width,2.equivalent_width,2.velocity,2.velocity_sigma,"
            "3.half_width,3.equivalent_width,warnings");
  // The field with a comma is quoted with its quotes doubled; numbers are written so that they
  // read back exactly; the empty field after 2.WIDTH is the null sigma of the report.
  EXPECT_NE(csv.find("\n\"spectra/a,b \"\"x\"\".fits\",HD 116608,ok,,242.82001030227406,237,1.0245570054948272,"
                     "0.8005849719047546,0.007591795653952467,1.4830031394958496,,0.9982372522354126,"),
            std::string::npos)
      << csv;
  // After the reason come 18 commas: one before each of the 17 empty numeric columns, from chi2 to
  // 3.equivalent_width, and one before the warnings count 0.
  EXPECT_NE(csv.find("\nspectra/b\xC3\xA9.fits,,failed,\"import: line 1\nhas 1 column\"" + std::string(18, ',') + "0\n"),
            std::string::npos)
      << csv;
  // Also the edge values: a subnormal, the largest double and zero.
  for (const double v : {0.1, 1e-320, -2.9812998450766988, 1.7976931348623157e308, 0.0}) {
    const std::string text = number_text(v);
    double back = 1;
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, v) << text;
  }
  // A NaN is written as an empty field.
  EXPECT_EQ(number_text(std::nan("")), "");
}

// fits_open_table opens the file at its first table; status holds the CFITSIO error of the calls
// made through it.
struct FitsReader {
  fitsfile* file = nullptr;
  int status = 0;
  explicit FitsReader(const std::string& path) { fits_open_table(&file, path.c_str(), READONLY, &status); }
  ~FitsReader() {
    // A status of its own, because CFITSIO calls do nothing when given a nonzero status, so the
    // file is closed even after an earlier failure.
    int ignored = 0;
    if (file) fits_close_file(file, &ignored);
  }
  std::string keyword(const std::string& name) {
    char value[FLEN_VALUE] = "", comment[FLEN_COMMENT] = "";
    int s = 0;
    fits_read_keyword(file, name.c_str(), value, comment, &s);
    return s == 0 ? std::string(value) + " / " + comment : "missing";
  }
};

TEST(CatalogueFits, CfitsioReadsBackColumnsUnitsValuesAndHistory) {
  kest::testing::TemporaryFolder folder;
  const CatalogueTable table = two_runs();
  // The second line holds 100 characters, more than one HISTORY card holds.
  const std::vector<HistoryLine> history = {{"fit-options.txt: --free 2.WIDTH"}, {std::string(100, 'h')}};
  const std::string bytes = catalogue_fits(table, history);
  EXPECT_EQ(bytes, catalogue_fits(table, history));
  // A FITS file is made of whole 2880-byte blocks.
  EXPECT_EQ(bytes.size() % 2880, 0u);
  folder.write("c.fits", bytes);

  FitsReader fits(folder.file("c.fits"));
  ASSERT_EQ(fits.status, 0);
  char extension[FLEN_VALUE] = "";
  fits_read_key(fits.file, TSTRING, "EXTNAME", extension, nullptr, &fits.status);
  EXPECT_STREQ(extension, "CATALOGUE");
  int columns = 0;
  long rows = 0;
  fits_get_num_cols(fits.file, &columns, &fits.status);
  fits_get_num_rows(fits.file, &rows, &fits.status);
  ASSERT_EQ(columns, static_cast<int>(table.columns.size()));
  ASSERT_EQ(rows, 2);
  // The file's end is the table's: no bytes after its last block.
  LONGLONG header_start = 0, data_start = 0, data_end = 0;
  fits_get_hduaddrll(fits.file, &header_start, &data_start, &data_end, &fits.status);
  // The end of the data, rounded up to a whole block, is the size of the file.
  EXPECT_EQ(static_cast<std::size_t>((data_end + 2879) / 2880 * 2880), bytes.size());

  EXPECT_EQ(fits.keyword("TTYPE1"), "'file    ' / the spectrum file as the batch lists it");
  // 20A: the longest file text, "spectra/a,b \"x\".fits", has 20 characters.
  EXPECT_EQ(fits.keyword("TFORM1"), "'20A     ' / data format of field: ASCII Character");
  EXPECT_EQ(fits.keyword("TTYPE10"), "'2.WIDTH ' / fitted value of 2.WIDTH");
  EXPECT_EQ(fits.keyword("TUNIT10"), "'Angstrom' / physical unit of field");
  EXPECT_EQ(fits.keyword("TUNIT18"), "'km/s    ' / physical unit of field");
  // A column without a unit gets no TUNIT card.
  EXPECT_EQ(fits.keyword("TUNIT5"), "missing");  // chi2 has no unit
  // The integer dof column marks a missing fit with the TNULL value -1.
  EXPECT_EQ(fits.keyword("TNULL6"), "-1 / no fit");

  char file_text[2][40] = {}, reason[2][40] = {};
  char* files[] = {file_text[0], file_text[1]};
  char* reasons[] = {reason[0], reason[1]};
  int any_null = 0;
  fits_read_col(fits.file, TSTRING, 1, 1, 1, 2, nullptr, files, &any_null, &fits.status);
  fits_read_col(fits.file, TSTRING, 4, 1, 1, 2, nullptr, reasons, &any_null, &fits.status);
  EXPECT_STREQ(file_text[0], "spectra/a,b \"x\".fits");
  // Each of the two non-ASCII bytes is read back as '?', as is the reason's newline.
  EXPECT_STREQ(file_text[1], "spectra/b??.fits");  // FITS text is ASCII
  EXPECT_STREQ(reason[1], "import: line 1?has 1 column");
  double chi2[2] = {}, width_sigma[2] = {}, velocity[2] = {};
  fits_read_col(fits.file, TDOUBLE, 5, 1, 1, 2, nullptr, chi2, &any_null, &fits.status);
  fits_read_col(fits.file, TDOUBLE, 11, 1, 1, 2, nullptr, width_sigma, &any_null, &fits.status);
  fits_read_col(fits.file, TDOUBLE, 18, 1, 1, 2, nullptr, velocity, &any_null, &fits.status);
  EXPECT_EQ(chi2[0], 242.82001030227406);
  // The failed run's chi2 is a null, which reads as NaN.
  EXPECT_TRUE(std::isnan(chi2[1]));
  EXPECT_TRUE(std::isnan(width_sigma[0]));  // null in the report
  EXPECT_EQ(velocity[0], 12.5);
  LONGLONG dof[2] = {};
  char dof_null[2] = {};
  // fits_read_colnull flags the TNULL entries: the failed run has no degrees of freedom.
  fits_read_colnull(fits.file, TLONGLONG, 6, 1, 1, 2, dof, dof_null, &any_null, &fits.status);
  EXPECT_EQ(dof[0], 237);
  EXPECT_EQ(dof_null[0], 0);
  EXPECT_EQ(dof_null[1], 1);
  EXPECT_EQ(fits.status, 0);

  int cards = 0;
  // Gathers the text of every HISTORY card, with '|' after each card.
  fits_get_hdrspace(fits.file, &cards, nullptr, &fits.status);
  std::string all_history;
  for (int k = 1; k <= cards; ++k) {
    char card[FLEN_CARD] = "";
    fits_read_record(fits.file, k, card, &fits.status);
    if (std::string(card).starts_with("HISTORY ")) all_history += std::string(card).substr(8) + "|";
  }
  // The first history line fits on one card and comes first, unchanged.
  EXPECT_EQ(all_history.substr(0, all_history.find('|')), "fit-options.txt: --free 2.WIDTH");
  // A long line goes on over several cards, none of it lost.
  std::size_t h = 0;
  // All 100 'h' characters appear across the cards of the long line.
  for (const char c : all_history) h += c == 'h';
  EXPECT_EQ(h, 100u);
}

}  // namespace
}  // namespace kest::catalogue

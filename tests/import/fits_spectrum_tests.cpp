// FITS spectra: the six real files against values worked out from their headers and bytes, the
// three whole files against the text spectra others wrote from them, and small files made here
// for each way a FITS file can be unusable.
#include <gtest/gtest.h>
#include "errors/command_error.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/fits_fixture.hpp"
#include "inputs/spectra/fits_spectrum.hpp"
#include "inputs/spectra/spectrum_file.hpp"
#include "support/temporary_folder.hpp"

namespace kest::spectra {
namespace {

using testing::FitsKeyword;
using testing::TemporaryFolder;
using testing::write_fits;

// Path of a shipped FITS file in the test data folder that the macro KEST_TEST_DATA names.
std::string fits_file(const std::string& name) { return std::string(KEST_TEST_DATA) + "/fits/" + name; }

// One flux to compare exactly. The 1-based pixel is used as index pixel - 1 into the read fluxes.
struct PixelFlux {
  long pixel;  // from 1
  float flux;  // the big-endian float at that pixel, decoded by hand
};

// What read_fits_spectrum must return for one shipped file with the given row choice. An empty
// fluxes list skips the per-pixel checks. An empty origin is what the reader gives for these
// one-row files.
struct RealFileCase {
  const char* file;
  FitsRows rows;
  std::size_t count;
  double first, last;  // Å, from the header keywords by hand
  std::vector<PixelFlux> fluxes;
  WavelengthConvention convention;
  std::vector<std::string> disagreements;
  bool vacuum;
  std::string origin;
};

// The last case reads row 2 of sdssAstar.fits with no uncertainty row given. It shows that only
// the origin text changes: the same wavelengths, convention and notes, and row 3 is still taken
// for the uncertainties.
TEST(FitsSpectrum, RealFilesAgainstTheirHeaders) {
  const RealFileCase cases[] = {
      {"A1.fits", {}, 2679, 3500.0, 5352.254320010802,  // 3500 + 2678 * 0.691655832715012
       {{1, 1973.57763671875f}, {1000, 99547.0390625f}, {2679, 147808.375f}}, WavelengthConvention::linear, {}, false, ""},
      {"astartemp.fits", {}, 4096, 3699.999999999958, 7299.999999999925,  // 10^(3.56820172406699 + 4095 * 7.20686534929087e-5)
       {{1, 1.0653456449508667f}, {2048, 0.9793360233306885f}, {4096, 1.0294800996780396f}}, WavelengthConvention::log_linear, {}, false, ""},
      {"sx1.fits", {}, 2048, 5163.4570312499945, 5209.699964754791,
       {{1, 1441.59228515625f}, {1024, 1301.058349609375f}, {2048, 1396.7366943359375f}}, WavelengthConvention::log_linear, {}, false, ""},
      {"femtemp.fits", {}, 20001, 3000.0, 8000.0,  // 3000 + 20000 * 0.25; H-alpha at pixel 14251
       {{1, 0.0f}, {14251, 694.7183227539062f}, {20001, 0.0f}}, WavelengthConvention::linear, {}, false, ""},
      {"hemtemp0.fits", {}, 16002, 2000.0, 10000.5,
       {{1, 0.0f}, {9126, 23.963136672973633f}, {16002, 0.0f}}, WavelengthConvention::linear, {}, false, ""},
      {"sdssAstar.fits", {}, 3815, 3828.2474331682283, 9212.977276685564,  // 10^(3.583 + 3814e-4)
       {{1, 510.0979919433594f}, {2000, 125.21299743652344f}, {3815, 29.34510040283203f}}, WavelengthConvention::sdss_coefficients,
       {"WAT1_001 says wtype=linear"}, true,
       "row 1 of 4 (ARRAY1 = 'SPECTRUM'), uncertainties from row 3 (ARRAY3 = 'ERROR')"},
      {"sdssAstar.fits", {2, std::nullopt}, 3815, 3828.2474331682283, 9212.977276685564, {},
       WavelengthConvention::sdss_coefficients, {"WAT1_001 says wtype=linear"}, true,
       "row 2 of 4 (ARRAY2 = 'CONTINUUM-SUBTRACTED SPECTRUM'), uncertainties from row 3 (ARRAY3 = 'ERROR')"},
  };
  for (const RealFileCase& c : cases) {
    // Names the file in any failure message, since every case runs in the same loop.
    SCOPED_TRACE(c.file);
    const ImportedSpectrum s = read_fits_spectrum(fits_file(c.file), c.rows);
    // Asserting the sizes first stops the case before fluxes[p.pixel - 1] could index past the
    // end.
    ASSERT_EQ(s.wavelengths.size(), c.count);
    ASSERT_EQ(s.fluxes.size(), c.count);
    EXPECT_NEAR(s.wavelengths.front(), c.first, 1e-9);
    EXPECT_NEAR(s.wavelengths.back(), c.last, 1e-9);
    // The file stores 32-bit floats, so the read value is narrowed back to float and compared
    // exactly. Any change in the reader's conversion to double would show here.
    for (const PixelFlux& p : c.fluxes) EXPECT_EQ(static_cast<float>(s.fluxes[p.pixel - 1]), p.flux) << p.pixel;
    EXPECT_EQ(s.convention, c.convention);
    EXPECT_EQ(s.disagreements, c.disagreements);
    EXPECT_EQ(s.vacuum, c.vacuum);
    EXPECT_EQ(s.origin, c.origin);
  }
}

// With no rows given, the reader takes row 1 as the spectrum and row 3 as the uncertainties.
TEST(FitsSpectrum, SdssErrorRowGivesTheUncertainties) {
  // Row 3 decoded by hand: 0 at pixels 1 and 3815 (bad pixels), 1.3058659 at pixel 2000.
  const ImportedSpectrum s = read_fits_spectrum(fits_file("sdssAstar.fits"), {});
  ASSERT_EQ(s.uncertainties.size(), 3815u);
  EXPECT_EQ(s.uncertainties[0], 0.0);
  EXPECT_EQ(static_cast<float>(s.uncertainties[1999]), 1.3058658838272095f);
  EXPECT_EQ(s.uncertainties[3814], 0.0);
  // Another row chosen as uncertainties: the mask row 4.
  const ImportedSpectrum masked = read_fits_spectrum(fits_file("sdssAstar.fits"), {1, 4});
  EXPECT_EQ(masked.origin, "row 1 of 4 (ARRAY1 = 'SPECTRUM'), uncertainties from row 4 (ARRAY4 = 'MASK')");
}

// The text spectra others wrote from three of the files: wavelengths to 4 decimals, fluxes as
// the shortest text of the stored float.
TEST(FitsSpectrum, WholeFilesMatchTheTextSpectraWrittenFromThem) {
  const struct {
    const char* fits;
    const char* text;
  } pairs[] = {
      {"astartemp.fits", "fast_hd116608_A1V_norm_3700-7300A.txt"},
      {"sx1.fits", "sun_daysky_cfa_echelle_5163-5210A.txt"},
      {"A1.fits", "fast_hd065900_A1_3500-5352A.txt"},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.fits);
    const ImportedSpectrum s = read_fits_spectrum(fits_file(pair.fits), {});
    std::ifstream in(std::string(KEST_TEST_DATA) + "/spectra/" + pair.text);
    std::string line;
    std::size_t i = 0;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string wave, flux;
      fields >> wave >> flux;
      ASSERT_LT(i, s.wavelengths.size());
      double w = 0.0;
      float f = 0.0f;
      // If parsing fails, from_chars leaves w and f at 0. A bad line therefore shows up as a
      // mismatch in the checks below.
      std::from_chars(wave.data(), wave.data() + wave.size(), w);
      std::from_chars(flux.data(), flux.data() + flux.size(), f);
      // Written to 4 decimals: within half a unit of the 4th decimal (and a little rounding).
      ASSERT_NEAR(s.wavelengths[i], w, 0.5e-4 + 1e-9) << "sample " << i + 1;
      // The text holds the shortest form of the stored float, so parsing it back as float must
      // give the same value exactly.
      ASSERT_EQ(static_cast<float>(s.fluxes[i]), f) << "sample " << i + 1;
      ++i;
    }
    EXPECT_EQ(i, s.wavelengths.size());
  }
}

const std::vector<FitsKeyword> LINEAR_AXIS = {{"CRVAL1", "6500.0"}, {"CDELT1", "0.5"}, {"CRPIX1", "1.0"}};

// Returns the CommandError text, or "accepted" when the read succeeds, so each refusal is one
// string comparison. Any other exception escapes and fails the test.
std::string refusal(const std::string& path, const FitsRows& rows = {}) {
  try {
    read_fits_spectrum(path, rows);
  } catch (const CommandError& e) {
    return e.what();
  }
  return "accepted";
}

// Each file fails exactly one check: three axes, no data, no CRVAL1, a text CRVAL1, a negative
// first wavelength, and row numbers above NAXIS2. A one-axis file counts as one row, so asking for
// row 2 is refused.
TEST(FitsSpectrum, RefusesUnusableFiles) {
  TemporaryFolder folder;
  const std::string cube = folder.file("cube.fits"), empty = folder.file("empty.fits"),
                    no_axis = folder.file("no_axis.fits"), text_value = folder.file("text_value.fits"),
                    negative = folder.file("negative.fits"), rows = folder.file("rows.fits"),
                    one_d = folder.file("one_d.fits");
  // 4 × 3 × 2 = 24 values fill the cube.
  write_fits(cube, {4, 3, 2}, std::vector<float>(24, 1.0f), LINEAR_AXIS);
  // Empty axes give NAXIS = 0, a primary array with no data.
  write_fits(empty, {}, {}, LINEAR_AXIS);
  write_fits(no_axis, {4}, {1, 2, 3, 4}, {{"OBJECT", "'no axis'"}});
  write_fits(text_value, {4}, {1, 2, 3, 4}, {{"CRVAL1", "'about 6500'"}, {"CDELT1", "0.5"}});
  // CRVAL1 = -1.0 puts pixel 1 at -1, which the message prints with six decimals.
  write_fits(negative, {4}, {1, 2, 3, 4}, {{"CRVAL1", "-1.0"}, {"CDELT1", "0.5"}});
  write_fits(rows, {4, 3}, std::vector<float>(12, 1.0f), LINEAR_AXIS);
  write_fits(one_d, {4}, {1, 2, 3, 4}, LINEAR_AXIS);

  EXPECT_EQ(refusal(cube), "the primary array has 3 axes; a spectrum has one, or two with one spectrum a row");
  EXPECT_EQ(refusal(empty), "the primary array holds no data (spectra in table extensions are not read)");
  EXPECT_EQ(refusal(no_axis), "no wavelength axis: CRVAL1 (or W0) is missing");
  EXPECT_EQ(refusal(text_value), "keyword CRVAL1 is not a number");
  EXPECT_EQ(refusal(negative), "no usable wavelength axis: linear by CRVAL1/CDELT1 gives wavelength -1.000000 at pixel 1");
  EXPECT_EQ(refusal(rows, {4, std::nullopt}), "row 4 is out of range: the array has 3 rows");
  EXPECT_EQ(refusal(rows, {1, 7}), "uncertainty row 7 is out of range: the array has 3 rows");
  EXPECT_EQ(refusal(one_d, {2, std::nullopt}), "row 2 is out of range: the array has 1 row");
}

TEST(FitsSpectrum, RefusesBrokenFiles) {
  TemporaryFolder folder;
  // A real file cut short in its data, and a file that starts like FITS and is not.
  std::ifstream in(fits_file("astartemp.fits"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Keeps 2880 + 1000 = 3880 bytes of a file whose 4096 floats alone take 16384 bytes. The data
  // therefore cannot be read to its end.
  folder.write("cut.fits", bytes.substr(0, 2880 + 1000));
  folder.write("fake.fits", "SIMPLE  = nonsense\n");
  // Headers that claim 2e9 samples, or 1e18 rows of two, and hold none: refused at the end of
  // the file, without asking for the memory they claim or looking for a name of every row.
  const auto header_only = [](std::vector<const char*> cards) {
    std::string header;
    cards.push_back("END");
    // Copying each C string into a std::string gives size() for the padding. Each card must be at
    // most 80 characters long.
    for (const std::string card : cards) header += card + std::string(80 - card.size(), ' ');
    header.resize(2880, ' ');
    return header;
  };
  // 2e9 float samples would take 8e9 bytes. The reader must fail at the end of the file rather
  // than allocate that much.
  folder.write("huge.fits", header_only({"SIMPLE  =                    T", "BITPIX  =                  -32",
                                         "NAXIS   =                    1", "NAXIS1  =           2000000000",
                                         "CRVAL1  =               3000.0", "CDELT1  =                  1.0"}));
  folder.write("rows.fits", header_only({"SIMPLE  =                    T", "BITPIX  =                  -32",
                                         "NAXIS   =                    2", "NAXIS1  =                    2",
                                         "NAXIS2  =  1000000000000000000", "CRVAL1  =               3000.0",
                                         "CDELT1  =                  1.0"}));
  // Both refusals name row 1 and differ only in the CFITSIO reason in parentheses.
  EXPECT_EQ(refusal(folder.file("huge.fits")), "cannot read row 1 of the primary array (error reading from FITS file)");
  EXPECT_EQ(refusal(folder.file("rows.fits")), "cannot read row 1 of the primary array (tried to move past end of file)");
  EXPECT_EQ(refusal(folder.file("cut.fits")), "not a FITS file that can be read (error reading from FITS file)");
  // rfind with position 0 tests that the message starts with the prefix. The CFITSIO reason after
  // the prefix is not fixed.
  EXPECT_EQ(refusal(folder.file("fake.fits")).rfind("not a FITS file that can be read (", 0), 0u)
      << refusal(folder.file("fake.fits"));
}

// A FITS file written card by card: the header cards given (each padded to 80 bytes, the header
// to its block of 2880) and four big-endian floats 1, 2, 3, 4 as data.
std::string raw_fits(const std::vector<std::string>& cards) {
  std::string file;
  // Each card is taken by value, so resizing it to 80 bytes leaves the caller's vector unchanged.
  for (std::string card : cards) {
    card.resize(80, ' ');
    file += card;
  }
  // The END card: "END" followed by 77 spaces, 80 bytes in all.
  file += std::string(80 - 3, ' ').insert(0, "END");
  // Pads the header to one block. The cards given must fit in it together with END, 36 cards at
  // most.
  file.resize(2880, ' ');
  std::string data;
  for (const char* be : {"\x3f\x80\x00\x00", "\x40\x00\x00\x00", "\x40\x40\x00\x00", "\x40\x80\x00\x00"}) {
    data.append(be, 4);
  }
  // The data block is padded with zero bytes to a full 2880 bytes.
  data.resize(2880, '\0');
  return file + data;
}

// raw_fits writes the header bytes directly, so cards can hold an escape byte, a bell byte and a
// byte above 0x7F. The reader must show these as \x escapes in its messages.
TEST(FitsSpectrum, KeywordTextsOutsidePrintableAsciiAreShownAsEscapes) {
  TemporaryFolder folder;
  // A 2 × 2 array: the four data floats fill two rows of two.
  const std::vector<std::string> head = {"SIMPLE  =                    T", "BITPIX  =                  -32",
                                         "NAXIS   =                    2", "NAXIS1  =                    2",
                                         "NAXIS2  =                    2", "CRVAL1  =               6500.0",
                                         "CDELT1  =                  0.5"};
  // unit adds a CUNIT1 that the reader refuses. notes adds two text keywords that the reader only
  // reports.
  std::vector<std::string> unit = head, notes = head;
  unit.push_back("CUNIT1  = 'n\x1b[2Jm'");
  notes.push_back("WAT1_001= 'wtype=\x97log'");
  notes.push_back("ARRAY1  = 'FLUX\x07'");
  folder.write("unit.fits", raw_fits(unit));
  folder.write("notes.fits", raw_fits(notes));
  EXPECT_EQ(refusal(folder.file("unit.fits")),
            "CUNIT1 = 'n\\x1b[2Jm' is not a wavelength unit this reader knows (Angstrom, nm, um, m)");
  const ImportedSpectrum s = read_fits_spectrum(folder.file("notes.fits"), {});
  // The backslash is doubled in the C++ literal, so the expected text holds a backslash followed
  // by x97.
  EXPECT_EQ(s.disagreements, (std::vector<std::string>{"WAT1_001 says wtype=\\x97log"}));
  EXPECT_EQ(s.origin, "row 1 of 2 (ARRAY1 = 'FLUX\\x07')");
}

TEST(FitsSpectrum, UndefinedPixelsAndVacuumKeywords) {
  TemporaryFolder folder;
  const float nan = std::nanf("");
  write_fits(folder.file("vacuum.fits"), {4}, {1, nan, 3, 4},
             {{"CRVAL1", "6500.0"}, {"CDELT1", "0.5"}, {"VACUUM", "T"}});
  write_fits(folder.file("airorvac.fits"), {4}, {1, 2, 3, 4},
             {{"CRVAL1", "6500.0"}, {"CDELT1", "0.5"}, {"AIRORVAC", "'vac'"}});
  write_fits(folder.file("air.fits"), {4}, {1, 2, 3, 4},
             {{"CRVAL1", "6500.0"}, {"CDELT1", "0.5"}, {"VACUUM", "F"}});
  const ImportedSpectrum vacuum = read_fits_spectrum(folder.file("vacuum.fits"), {});
  EXPECT_TRUE(vacuum.vacuum);
  EXPECT_TRUE(std::isnan(vacuum.fluxes[1]));
  // Exact equality holds because 6500 plus multiples of 0.5 are exact in double.
  EXPECT_EQ(vacuum.wavelengths, (std::vector<double>{6500.0, 6500.5, 6501.0, 6501.5}));
  // AIRORVAC = 'vac' marks vacuum as VACUUM = T does. VACUUM = F leaves the flag false.
  EXPECT_TRUE(read_fits_spectrum(folder.file("airorvac.fits"), {}).vacuum);
  EXPECT_FALSE(read_fits_spectrum(folder.file("air.fits"), {}).vacuum);
}

TEST(SpectrumFile, TellsFitsFromTextByTheFirstCard) {
  TemporaryFolder folder;
  folder.write("table.txt", "6500 1\n6501 2\n");
  // The file starts with SIMPLE but not with a FITS card, so it must still count as text.
  folder.write("simple.txt", "SIMPLE table\n");
  write_fits(folder.file("packed.fits.gz"), {3}, {1, 2, 3}, LINEAR_AXIS);
  std::ifstream packed(folder.file("packed.fits.gz"), std::ios::binary);
  // 0x1f is the first byte of every gzip stream. This shows the fixture really compressed the
  // file, so the format check must see through the compression.
  ASSERT_EQ(packed.get(), 0x1f);  // gzip indeed
  EXPECT_EQ(spectrum_format(folder.file("packed.fits.gz")), SpectrumFormat::fits);
  EXPECT_EQ(read_spectrum(folder.file("packed.fits.gz"), {}, {}).wavelengths, (std::vector<double>{6500.0, 6500.5, 6501.0}));
  EXPECT_EQ(spectrum_format(fits_file("sx1.fits")), SpectrumFormat::fits);
  EXPECT_EQ(spectrum_format(folder.file("table.txt")), SpectrumFormat::text);
  EXPECT_EQ(spectrum_format(folder.file("simple.txt")), SpectrumFormat::text);
  EXPECT_EQ(read_spectrum(folder.file("table.txt"), {}, {}).fluxes, (std::vector<double>{1.0, 2.0}));
  try {
    // A missing file is refused with the system's reason text after "cannot open: ".
    read_spectrum(folder.file("missing.fits"), {}, {});
    ADD_FAILURE() << "accepted";
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot open: No such file or directory");
  }
  try {
    // A folder path is refused with its own message rather than the failure from opening it.
    read_spectrum(folder.path().string(), {}, {});
    ADD_FAILURE() << "accepted";
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()), "is a folder, not a spectrum file");
  }
}

}  // namespace
}  // namespace kest::spectra

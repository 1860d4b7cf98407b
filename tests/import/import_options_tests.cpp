// The command line of main10-import: what each option sets, and the command lines refused.
#include <gtest/gtest.h>
#include "errors/command_error.hpp"

#include <string>
#include <vector>

#include "commands/import/import_options.hpp"

namespace kest::import_command {
namespace {

// Values are given both as --name=value and as the next argument. The parser accepts --vacuum and
// --air together.
TEST(ImportOptions, ParsesEveryOption) {
  const ImportOptions o = parse_import_options({"star.fits", "--folder", "run", "--row=2", "--error-row", "3",
                                                "--window", "6540.5:6600", "--vacuum", "--air", "--init", "--force"});
  EXPECT_EQ(o.spectrum, "star.fits");
  EXPECT_EQ(o.folder, "run");
  EXPECT_EQ(o.row, 2);
  EXPECT_EQ(o.error_row, 3);
  ASSERT_TRUE(o.window);
  // The window text is split at its colon into low and high.
  EXPECT_EQ(o.window->low, 6540.5);
  EXPECT_EQ(o.window->high, 6600.0);
  EXPECT_TRUE(o.vacuum && o.air && o.init && o.force);
  EXPECT_FALSE(o.help);

  // "--" ends the options, so the argument after it is the spectrum even though it starts with
  // "--".
  const ImportOptions text = parse_import_options({"--columns", "3,1,4", "--", "--odd name.txt"});
  EXPECT_EQ(text.spectrum, "--odd name.txt");
  ASSERT_TRUE(text.columns);
  // The three numbers are kept in the order given, as the wavelength, flux and uncertainty
  // columns, not sorted.
  EXPECT_EQ(text.columns->wavelength, 3);
  EXPECT_EQ(text.columns->flux, 1);
  EXPECT_EQ(text.columns->uncertainty, 4);
  // Without --folder the folder is empty, and without --window no window is set.
  EXPECT_EQ(text.folder, "");
  EXPECT_FALSE(text.window);

  // --help alone is accepted without a spectrum file.
  EXPECT_TRUE(parse_import_options({"--help"}).help);
  EXPECT_FALSE(o.continuum);
}

TEST(ImportOptions, ContinuumWindowsOrClippingAndDegree) {
  // Continuum windows are comma-separated W1:W2 pairs, kept in the order given.
  const ImportOptions windows =
      parse_import_options({"a.fits", "--init", "--continuum", "6500:6540.5,6600:6700", "--continuum-degree=2"});
  ASSERT_TRUE(windows.continuum);
  ASSERT_EQ(windows.continuum->windows.size(), 2u);
  EXPECT_EQ(windows.continuum->windows[0].low, 6500.0);
  EXPECT_EQ(windows.continuum->windows[0].high, 6540.5);
  EXPECT_EQ(windows.continuum->windows[1].low, 6600.0);
  EXPECT_EQ(windows.continuum->windows[1].high, 6700.0);
  EXPECT_EQ(windows.continuum->degree, 2);

  // "auto" sets a continuum with no windows, and the degree defaults to 1.
  const ImportOptions clipped = parse_import_options({"a.fits", "--continuum=auto", "--init"});
  ASSERT_TRUE(clipped.continuum);
  EXPECT_TRUE(clipped.continuum->windows.empty());
  EXPECT_EQ(clipped.continuum->degree, 1);
  // Degree 0 is within the accepted range of 0 to 3.
  EXPECT_EQ(parse_import_options({"a.fits", "--init", "--continuum", "auto", "--continuum-degree", "0"})
                .continuum->degree,
            0);
}

TEST(ImportOptions, RefusesBadCommandLines) {
  // Checks include a trailing non-digit (2x), an empty column field, nan as a window bound, a
  // case-sensitive "Auto", and option pairs that need each other (--continuum-degree needs
  // --continuum, and --continuum needs --init).
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{}, "no spectrum file given"},
      {{"a.fits", "b.fits"}, "one spectrum at a time: 'b.fits' is a second one"},
      {{"a.fits", "--colour"}, "unknown option --colour"},
      {{"a.fits", "--row"}, "--row needs a value"},
      {{"a.fits", "--row", "0"}, "--row needs a whole number from 1 up, not '0'"},
      {{"a.fits", "--row", "2x"}, "--row needs a whole number from 1 up, not '2x'"},
      {{"a.fits", "--error-row=-1"}, "--error-row needs a whole number from 1 up, not '-1'"},
      {{"a.txt", "--columns", "1"}, "--columns needs WAVE,FLUX or WAVE,FLUX,SIGMA, not '1'"},
      {{"a.txt", "--columns", "1,2,3,4"}, "--columns needs WAVE,FLUX or WAVE,FLUX,SIGMA, not '1,2,3,4'"},
      {{"a.txt", "--columns", "1,,2"}, "--columns needs a whole number from 1 up, not ''"},
      {{"a.txt", "--columns", "2,2"}, "--columns names column 2 twice"},
      {{"a.fits", "--window", "6500"}, "--window needs W1:W2 in Angstrom, such as 6500:6620, not '6500'"},
      {{"a.fits", "--window", "6500:abc"}, "--window needs W1:W2 in Angstrom, such as 6500:6620, not '6500:abc'"},
      {{"a.fits", "--window", "nan:6600"}, "--window needs W1:W2 in Angstrom, such as 6500:6620, not 'nan:6600'"},
      {{"a.fits", "--window", "6600:6500"}, "--window 6600:6500: W1 must be below W2"},
      {{"a.fits", "--air=yes"}, "--air takes no value"},
      {{"a.fits", "--folder="}, "--folder needs a folder name"},
      {{"a.fits", "--init", "--continuum"}, "--continuum needs a value"},
      {{"a.fits", "--init", "--continuum", "6500"},
       "--continuum needs W1:W2 in Angstrom, such as 6500:6620, not '6500'"},
      {{"a.fits", "--init", "--continuum", "6500:6540,"},
       "--continuum needs W1:W2 in Angstrom, such as 6500:6620, not '6500:6540,'"},
      {{"a.fits", "--init", "--continuum", "6500:6540,6700:6600"},
       "--continuum 6500:6540,6700:6600: W1 must be below W2 in 6700:6600"},
      {{"a.fits", "--init", "--continuum", "Auto"},
       "--continuum needs W1:W2 in Angstrom, such as 6500:6620, not 'Auto'"},
      {{"a.fits", "--init", "--continuum", "auto", "--continuum-degree", "4"},
       "--continuum-degree needs 0, 1, 2 or 3, not '4'"},
      {{"a.fits", "--init", "--continuum", "auto", "--continuum-degree", "-1"},
       "--continuum-degree needs 0, 1, 2 or 3, not '-1'"},
      {{"a.fits", "--init", "--continuum", "auto", "--continuum-degree", "1.5"},
       "--continuum-degree needs 0, 1, 2 or 3, not '1.5'"},
      {{"a.fits", "--init", "--continuum-degree", "2"},
       "--continuum-degree needs --continuum (windows W1:W2,... or auto)"},
      {{"a.fits", "--continuum", "6500:6600"}, "--continuum needs --init: the continuum goes into the starting fsm.txt"},
  };
  // Every refusal must be a usage error whose text ends with the --help hint.
  for (const auto& c : cases) {
    try {
      parse_import_options(c.arguments);
      // ADD_FAILURE lets the loop go on to the next case instead of stopping the test.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const CommandError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::usage);
      EXPECT_EQ(std::string(e.what()), std::string(c.message) + " (--help shows the usage)");
    }
  }
}

}  // namespace
}  // namespace kest::import_command

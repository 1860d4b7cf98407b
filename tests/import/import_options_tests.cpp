// The command line of main10-import: what each option sets, and the command lines refused.
#include <gtest/gtest.h>
#include "errors/command_error.hpp"

#include <string>
#include <vector>

#include "commands/import/import_options.hpp"

namespace kest::import_command {
namespace {

TEST(ImportOptions, ParsesEveryOption) {
  const ImportOptions o = parse_import_options({"star.fits", "--folder", "run", "--row=2", "--error-row", "3",
                                                "--window", "6540.5:6600", "--vacuum", "--air", "--init", "--force"});
  EXPECT_EQ(o.spectrum, "star.fits");
  EXPECT_EQ(o.folder, "run");
  EXPECT_EQ(o.row, 2);
  EXPECT_EQ(o.error_row, 3);
  ASSERT_TRUE(o.window);
  EXPECT_EQ(o.window->low, 6540.5);
  EXPECT_EQ(o.window->high, 6600.0);
  EXPECT_TRUE(o.vacuum && o.air && o.init && o.force);
  EXPECT_FALSE(o.help);

  const ImportOptions text = parse_import_options({"--columns", "3,1,4", "--", "--odd name.txt"});
  EXPECT_EQ(text.spectrum, "--odd name.txt");
  ASSERT_TRUE(text.columns);
  EXPECT_EQ(text.columns->wavelength, 3);
  EXPECT_EQ(text.columns->flux, 1);
  EXPECT_EQ(text.columns->uncertainty, 4);
  EXPECT_EQ(text.folder, "");
  EXPECT_FALSE(text.window);

  EXPECT_TRUE(parse_import_options({"--help"}).help);
}

TEST(ImportOptions, RefusesBadCommandLines) {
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
  };
  for (const auto& c : cases) {
    try {
      parse_import_options(c.arguments);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const CommandError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::usage);
      EXPECT_EQ(std::string(e.what()), std::string(c.message) + " (--help shows the usage)");
    }
  }
}

}  // namespace
}  // namespace kest::import_command

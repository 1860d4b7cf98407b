// Reading result files back: values as written by main10's list-directed records. The refusals
// of bad files are tested on the real command (tests/plot/run).
#include <gtest/gtest.h>

#include "errors/command_error.hpp"
#include "inputs/result_files/result_file_reader.hpp"
#include "support/temporary_folder.hpp"

namespace kest {
namespace {

using testing::TemporaryFolder;

// The file starts with its record count, then one record per line; records come back in file
// order, not sorted by wavelength (6600 before 6500).
TEST(ResultFileReader, ComparisonRecordsInFileOrder) {
  TemporaryFolder folder;
  RecordContext context("");
  folder.write("RDF.txt",
               "           2\r\n"
               "    6600.000000        1.000000    5.000000E-01   -5.000000E-01\r\n"
               "    6500.000000        1.000000        1.000000    0.000000E+00\r\n");
  const std::vector<ComparisonRecord> r = read_comparison_file(context, folder.file("RDF.txt"));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].wavelength, 6600.0f);
  EXPECT_EQ(r[0].model, 1.0f);
  EXPECT_EQ(r[0].observation, 0.5f);
  EXPECT_EQ(r[0].difference, -0.5f);
  EXPECT_EQ(r[1].wavelength, 6500.0f);
}

// A count followed by one value per line; values in E notation such as "2.500000E-01" are read as
// REAL.
TEST(ResultFileReader, ContinuumValuesAndCountsBelowOne) {
  TemporaryFolder folder;
  RecordContext context("");
  folder.write("continum.txt", "           3\r\n    1.000000\r\n    2.500000E-01\r\n   -3.000000\r\n");
  EXPECT_EQ(read_continuum_file(context, folder.file("continum.txt")), (std::vector<REAL>{1.0f, 0.25f, -3.0f}));
  // main10 writes the count of a spectrum without samples as it stands, also below zero.
  folder.write("continum.txt", "          -5\r\n");
  // A negative count gives an empty list, not an error.
  EXPECT_TRUE(read_continuum_file(context, folder.file("continum.txt")).empty());
}

// The message names the full path and says how to get the file; the folder stays empty afterwards,
// so reading never opens the file for writing.
TEST(ResultFileReader, AMissingFileIsReportedAndNotCreated) {
  TemporaryFolder folder;
  RecordContext context("");
  try {
    read_comparison_file(context, folder.file("RDF1.txt"));
    FAIL() << "no error";
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()), folder.file("RDF1.txt") + ": no such file; run main10 in this folder first");
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// Printable characters stay as they are while ESC, BEL and 0xff become "\x1b", "\x07" and "\xff",
// so the message holds only printable ASCII.
TEST(ResultFileReader, BytesOfAValueOutsidePrintableAsciiAreShownAsEscapes) {
  TemporaryFolder folder;
  RecordContext context("");
  folder.write("continum.txt", "           1\r\n\x1b]0;x\x07\xff\r\n");
  try {
    read_continuum_file(context, folder.file("continum.txt"));
    FAIL() << "no error";
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()),
              folder.file("continum.txt") + ": line 2: '\\x1b]0;x\\x07\\xff' is not a REAL value");
  }
}

}  // namespace
}  // namespace kest

// The shipped example runs as the README says: console, exit status and all six result files.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/whole_run.hpp"

namespace kest::testing {
namespace {

TEST(ShippedExample, RunsToTheEndWithTheVoigtStepsOnTheConsole) {
  RunFolder folder;
  folder.copy_example("halpha");
  // run() returns the exit status, the console bytes and the error stream that the checks below
  // compare.
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.console,
            "          0\r\n"
            "LINE           1\r\n"
            "      11.321790         1.159039\r\n"
            "      11.381880     6.008339E-02\r\n"
            "      11.382030     1.535416E-04\r\n"
            "      11.382030     0.000000E+00\r\n"
            "LINE           2\r\n"
            "Stop - Program terminated.\r\n\r\n");
  EXPECT_FALSE(folder.exists("ERROR.TXT"));
  for (const char* name : {"continum.txt", "ViderOut.txt", "RDF0.txt", "RDF.txt", "RDF1.txt", "RDF2.txt"}) {
    const std::string text = folder.read(name).value_or("");
    // rfind at position 0 matches only at the start, so each result file must open with the count
    // record for 157 samples.
    EXPECT_EQ(text.rfind("         157\r\n", 0), 0u) << name;
    // 158 line ends: the count record plus one record per sample.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 158) << name;
  }
}

}  // namespace
}  // namespace kest::testing

// main10-catalogue run whole in fresh folders: its help, its refusals (exit status 2, nothing
// written), the catalogue of a folder of run folders as CSV on standard output or as files.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue_fixture.hpp"
#include "support/whole_run.hpp"

namespace kest::catalogue {
namespace {

using kest::testing::RunFolder;
using kest::testing::RunResult;
namespace fs = std::filesystem;

// Two run folders and a folder of notes below runs/.
void fill_runs(const RunFolder& root) {
  // Two run folders and one folder that is not a run: s2 is made before s1, so the catalogue's
  // order by file name is tested rather than the order of creation.
  fs::create_directories(root.path() / "runs" / "s2");
  fs::create_directories(root.path() / "runs" / "s1");
  fs::create_directories(root.path() / "runs" / "notes");
  // s2 has a status, a fit report and a spectrum file; s1 has only a failed status, so its row has
  // no fitted values.
  root.write("runs/s2/batch-status.txt", "spectrum=spectra/s2.fits\nstatus=ok\nreason=\n");
  root.write("runs/s2/fit-report.json", testing::report_json());
  // The notes after the three values of the first record give the object "NGC 1068" that the CSV
  // row for s2 shows.
  root.write("runs/s2/FDftn.txt", "1 0 0  OBJECT=NGC 1068; BUNIT=counts\n6500 1\n");
  root.write("runs/s1/batch-status.txt", "spectrum=spectra/s1.fits\nstatus=failed\nreason=import: bad\n");
  // runs/notes holds none of the three run files: in a run over runs/ it is left out with a
  // warning, and given alone it is refused.
  root.write("runs/notes/README.txt", "no run\n");
  // Read through --history: each of its lines becomes a HISTORY card of the FITS file, as the
  // check for "HISTORY template.txt: W /" shows.
  root.write("template.txt", "E G x 1.0 0.0 0.0 0.0 0.5 0.0 x 6562.8 0.0 0.0\nW /\n");
}

TEST(CatalogueCommand, HelpShowsTheUsage) {
  RunFolder root;
  const RunResult r = root.run({"--help"}, CATALOGUE_PATH);
  EXPECT_EQ(r.exit_status, 0);
  // rfind from position 0 returning 0 means the console output begins with the usage line.
  EXPECT_EQ(r.console.rfind("Usage: main10-catalogue [--csv FILE] [--fits FILE] [--history FILE]... RUNS\n", 0), 0u);
  EXPECT_EQ(r.errors, "");
}

TEST(CatalogueCommand, RefusalsWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // Only the refusals of the arguments themselves end with this hint; the refusals of folders and
  // files do not.
  const std::string see = " (--help shows the usage)\n";
  const Case cases[] = {
      {{}, "main10-catalogue: give the folder of run folders" + see},
      {{"--bogus", "runs"}, "main10-catalogue: unknown option '--bogus'" + see},
      {{"runs", "more"}, "main10-catalogue: one folder of run folders at a time: 'more' is a second one" + see},
      {{"--csv", "c", "--fits", "c", "runs"}, "main10-catalogue: --csv and --fits name the same file" + see},
      {{"--csv", "c", "--csv", "d", "runs"}, "main10-catalogue: --csv given twice" + see},
      {{"runs", "--fits"}, "main10-catalogue: --fits needs a file name" + see},
      {{"--csv", "c", "absent"}, "main10-catalogue: absent: no such folder\n"},
      {{"--csv", "c", "runs/notes"}, "main10-catalogue: runs/notes: no run folder in it\n"},
      {{"--fits", "c", "--history", "absent.txt", "runs"}, "main10-catalogue: absent.txt: cannot read"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so a "c" written by an earlier case cannot hide a write by a
    // later one.
    RunFolder root;
    fill_runs(root);
    const RunResult r = root.run(c.arguments, CATALOGUE_PATH);
    EXPECT_EQ(r.exit_status, 2) << c.error;
    EXPECT_EQ(r.errors.substr(0, c.error.size()), c.error);
    EXPECT_EQ(r.console, "");
    EXPECT_FALSE(root.exists("c"));
  }
}

TEST(CatalogueCommand, TheSameTableGoesToStandardOutputOrToFiles) {
  RunFolder root;
  fill_runs(root);
  const RunResult out = root.run({"runs"}, CATALOGUE_PATH);
  EXPECT_EQ(out.exit_status, 0);
  const std::string warning = "main10-catalogue: warning: runs/notes: no batch-status.txt, fit-report.json or "
                              "FDftn.txt: left out\n";
  // The folder without run files is not counted: 2 spectra, not 3.
  EXPECT_EQ(out.errors, warning + "main10-catalogue: 2 spectra (1 ok, 1 failed)\n");
  // The header is checked only for its first 33 characters.
  EXPECT_EQ(out.console.substr(0, out.console.find('\n')).substr(0, 33), "file,object,status,reason,chi2,do");
  EXPECT_NE(out.console.find("\nspectra/s1.fits,,failed,import: bad,"), std::string::npos);
  EXPECT_NE(out.console.find("\nspectra/s2.fits,NGC 1068,ok,,242.82001030227406,237,"), std::string::npos);
  // s1's row comes before s2's although s2 was made first.
  EXPECT_LT(out.console.find("spectra/s1.fits"), out.console.find("spectra/s2.fits"));

  const RunResult files =
      root.run({"--csv", "cat.csv", "--fits=cat.fits", "--history", "template.txt", "runs"}, CATALOGUE_PATH);
  EXPECT_EQ(files.exit_status, 0);
  EXPECT_EQ(files.console, "");
  EXPECT_EQ(files.errors, warning + "main10-catalogue: 2 spectra (1 ok, 1 failed); wrote cat.csv and cat.fits\n");
  // The CSV file holds the same bytes that went to standard output without --csv.
  EXPECT_EQ(root.read("cat.csv"), out.console);
  const std::string fits = *root.read("cat.fits");
  // The first card of a FITS primary header.
  EXPECT_EQ(fits.substr(0, 30), "SIMPLE  =                    T");
  EXPECT_NE(fits.find("HISTORY template.txt: W /"), std::string::npos);
  EXPECT_NE(fits.find("TUNIT"), std::string::npos);
  // Written again: the same bytes.
  ASSERT_EQ(root.run({"--fits", "again.fits", "--history", "template.txt", "runs"}, CATALOGUE_PATH).exit_status, 0);
  // A second run into another file gives the same bytes.
  EXPECT_EQ(root.read("again.fits"), fits);
}

}  // namespace
}  // namespace kest::catalogue

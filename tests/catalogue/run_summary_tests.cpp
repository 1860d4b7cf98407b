// What the catalogue takes from a run folder: the report's numbers, generically, and the status
// decided from batch-status.txt and the report together, with the notes and the warnings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "catalogue/run_summary.hpp"
#include "catalogue_fixture.hpp"
#include "support/temporary_folder.hpp"

namespace kest::catalogue {
namespace {

using kest::testing::TemporaryFolder;
namespace fs = std::filesystem;

TEST(RunSummary, EveryParameterAndNumberOfTheReportIsTaken) {
  RunSummary run;
  // The report comes from the shared fixture. The expected doubles are compared exactly, so the
  // numbers must pass through the JSON reader unrounded.
  take_report(parse_json(testing::report_json()), run);
  EXPECT_EQ(run.chi2, 242.82001030227406);
  EXPECT_EQ(run.degrees_of_freedom, 237);
  EXPECT_EQ(run.reduced_chi2, 1.0245570054948272);
  std::vector<std::string> names;
  for (const NamedValue& p : run.parameters) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"2.AMPL0", "2.AMPL0_sigma", "2.WIDTH", "2.WIDTH_sigma", "C0",
                                             "C0_sigma", "3.SHIFT", "3.SHIFT_sigma"}));
  // Names alternate between a parameter and its "_sigma". Index 1 is therefore the sigma of
  // 2.AMPL0, and index 3 is the sigma of 2.WIDTH, which is null in the report and stays an empty
  // optional rather than 0.
  EXPECT_EQ(run.parameters[1].value, 0.007591795653952467);
  EXPECT_FALSE(run.parameters[3].value.has_value());  // sigma null
  names.clear();
  for (const NamedValue& q : run.quantities) names.push_back(q.name);
  // Numbers and nulls are quantities; flags and codes are not.
  EXPECT_EQ(names, (std::vector<std::string>{"2.half_width", "2.equivalent_width", "2.velocity", "2.velocity_sigma",
                                             "3.half_width", "3.equivalent_width"}));
  // quantities[0] is 2.half_width, read from a null. quantities[3] is 2.velocity_sigma.
  EXPECT_FALSE(run.quantities[0].value.has_value());
  EXPECT_EQ(run.quantities[3].value, 0.7);
  // One shape is kept per component, each with its record number. The second component is record
  // 3, of shape M.
  ASSERT_EQ(run.shapes.size(), 2u);
  EXPECT_EQ(run.shapes[1].record, 3);
  EXPECT_EQ(run.shapes[1].shape, "M");
  EXPECT_EQ(run.warnings, 2);
}

TEST(RunSummary, AReportOfTheWrongShapeIsNamed) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Every message begins with the file name, then names the missing or mistyped member. A
  // parameter without a name is identified only as part of "free_parameters"; one with a name is
  // identified by it, such as C0.
  const Case cases[] = {
      {"[]", "fit-report.json: not a JSON object"},
      {R"({"degrees_of_freedom": 1, "reduced_chi2": 1})", "fit-report.json: the report has no \"chi2\""},
      {R"({"chi2": "1", "degrees_of_freedom": 1, "reduced_chi2": 1})",
       "fit-report.json: the report: \"chi2\" is not a number"},
      {R"({"chi2": 1, "degrees_of_freedom": 1.5, "reduced_chi2": 1})",
       "fit-report.json: \"degrees_of_freedom\" is not a whole number"},
      {R"({"chi2": 1, "degrees_of_freedom": 1, "reduced_chi2": 1, "free_parameters": [{"fitted": 1, "sigma": 1}]})",
       "fit-report.json: a parameter of \"free_parameters\" has no name"},
      {R"({"chi2": 1, "degrees_of_freedom": 1, "reduced_chi2": 1, "free_parameters": [{"name": "C0", "sigma": 1}]})",
       "fit-report.json: parameter C0 has no \"fitted\""},
      {R"({"chi2": 1, "degrees_of_freedom": 1, "reduced_chi2": 1, "components": [{"kind": "A"}]})",
       "fit-report.json: a component has no \"record\""},
  };
  for (const Case& c : cases) {
    // A fresh RunSummary for each case keeps values taken before a throw in one case from
    // affecting the next.
    RunSummary run;
    try {
      take_report(parse_json(c.text), run);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}

TEST(RunSummary, TheStatusFileIsReadByKey) {
  // Each line splits at its first '=' only, so the reason keeps "x=1". The "\r" of a CRLF ending
  // is dropped, the space inside the spectrum path is kept, and an unknown key such as other is
  // ignored.
  const BatchStatus s = parse_batch_status("spectrum=spectra/a b.txt\r\nstatus=failed\nreason=import: x=1\nother=2");
  EXPECT_EQ(s.spectrum, "spectra/a b.txt");
  EXPECT_EQ(s.status, "failed");
  EXPECT_EQ(s.reason, "import: x=1");
  // Two of the three lines carry "warning:" after the import prefix. The line that only says
  // "wrote" is not counted.
  EXPECT_EQ(count_import_warnings("main10-import: warning: a\nmain10-import: wrote\nmain10-import: warning: b"), 2);
}

// Binary mode writes the bytes unchanged, so line endings reach the reader exactly as given in
// each case.
void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(RunSummary, TheStatusComesFromTheBatchAndTheReportTogether) {
  const std::string converged = testing::report_json();
  std::string stopped = converged;
  // 17 is the length of "\"converged\": true". Only that member is swapped for false, and the rest
  // of the report stays byte-for-byte the same.
  stopped.replace(stopped.find("\"converged\": true"), 17, "\"converged\": false");
  struct Case {
    const char* what;
    std::string status, report;
    bool ok;
    std::string file, reason;
  };
  // When batch-status.txt exists, its status decides, but "ok" still needs a readable report.
  // Without it, the report's converged flag decides alone, and the reason quotes the fit's own
  // message. The file falls back to "run", the folder's name, when no spectrum key is given.
  const Case cases[] = {
      {"batch ok", "spectrum=spectra/x.fits\nstatus=ok\nreason=\n", converged, true, "spectra/x.fits", ""},
      {"batch failed", "spectrum=x.txt\nstatus=failed\nreason=fit: did not converge: no\n", stopped, false, "x.txt",
       "fit: did not converge: no"},
      {"batch ok, no report", "status=ok\n", "", false, "run", "fit-report.json: missing"},
      {"batch ok, broken report", "status=ok\n", "{\"chi2\": ", false, "run",
       "fit-report.json: at byte 9: the text ends where a value should be"},
      {"unknown status", "status=maybe\n", converged, false, "run", "batch-status.txt: unknown status 'maybe'"},
      {"a fit by hand", "", converged, true, "run", ""},
      {"a fit by hand that stopped", "", stopped, false, "run",
       "the fit did not converge: Function tolerance reached."},
      {"an import alone", "", "", false, "run", "unfinished: no batch-status.txt nor fit-report.json"},
  };
  for (const Case& c : cases) {
    // Each case gets its own temporary folder, so no file written for one case remains for the
    // next.
    TemporaryFolder root;
    const fs::path folder = root.path() / "run";
    fs::create_directory(folder);
    // The header of the spectrum's first record supplies the notes: OBJECT and BUNIT are expected
    // in every case, whatever the status.
    write(folder / "FDftn.txt", "2 0 0  OBJECT=HD 116608; BUNIT=1.0E-17 erg/cm/s/Ang\n6500 1\n6501 1\n");
    if (!c.status.empty()) write(folder / "batch-status.txt", c.status);
    if (!c.report.empty()) write(folder / "fit-report.json", c.report);
    // The import log holds exactly one warning line, which accounts for the 1 in every warnings
    // count.
    write(folder / "import.log", "main10-import: warning: odd header\nmain10-import: wrote 2 samples\n");
    const std::optional<RunSummary> run = read_run_summary(folder);
    ASSERT_TRUE(run.has_value()) << c.what;
    EXPECT_EQ(run->ok, c.ok) << c.what;
    EXPECT_EQ(run->file, c.file) << c.what;
    EXPECT_EQ(run->reason, c.reason) << c.what;
    EXPECT_EQ(run->notes.object, "HD 116608") << c.what;
    EXPECT_EQ(run->notes.flux_unit, "1.0E-17 erg/cm/s/Ang") << c.what;
    // Only the two complete reports count as read. A missing or truncated report adds neither its
    // two warnings nor a chi2.
    const bool report_read = c.report == converged || c.report == stopped;
    // One warning of the import, two of the report where it was read.
    EXPECT_EQ(run->warnings, report_read ? 3 : 1) << c.what;
    // A report that cannot be read leaves no value behind.
    EXPECT_EQ(run->chi2.has_value(), report_read) << c.what;
  }
}

TEST(RunSummary, AFolderWithoutTheRunsFilesIsNoRunFolder) {
  TemporaryFolder root;
  write(root.path() / "README.txt", "notes\n");
  // Neither the batch file, the report nor FDftn.txt is present, so there is no summary at all.
  // FDftn.txt alone then makes the folder a run, even when its first record cannot be read.
  EXPECT_FALSE(read_run_summary(root.path()).has_value());
  // A spectrum whose first record is no count: no notes, but still a run.
  write(root.path() / "FDftn.txt", "not a count\n");
  const std::optional<RunSummary> run = read_run_summary(root.path());
  ASSERT_TRUE(run.has_value());
  EXPECT_TRUE(run->notes.empty());
}

}  // namespace
}  // namespace kest::catalogue

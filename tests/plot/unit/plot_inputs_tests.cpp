// The marks, the calibration, the run's title and the spectrum read from fsm.txt, qdqd.txt and
// FDftn.txt of the current folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/plot/plot_inputs.hpp"
#include "commands/plot/run_state.hpp"
#include "errors/command_error.hpp"
#include "plot/plot_fixture.hpp"
#include "support/current_folder.hpp"
#include "support/whole_run.hpp"

namespace kest::plot {

// Found by argument-dependent lookup from GoogleTest's comparisons and printing.
bool operator==(const ComponentMark& a, const ComponentMark& b) {
  return a.line == b.line && a.centre == b.centre && a.label == b.label;
}
void PrintTo(const ComponentMark& m, std::ostream* os) {
  *os << "LINE " << m.line << " at " << m.centre << " '" << m.label << "'";
}

namespace {

// The message of the input error that reading the folder's inputs ends with.
std::string refusal_of(RecordContext& context) {
  try {
    read_plot_inputs(context);
  } catch (const CommandError& e) {
    return e.what();
  }
  return "no error";
}

using testing::Inputs;
using testing::CurrentFolder;
using testing::RunFolder;

TEST(PlotInputs, MarksOfTheAppliedRecordsWithCarriedOverFields) {
  RunFolder folder;
  testing::plot_fixture().write_to(folder);
  CurrentFolder in(folder);
  RecordContext context("");
  const PlotInputs p = read_plot_inputs(context);
  // The skipped record 2 keeps its count; record 4 keeps WAVE0 of record 3; the list ends at
  // record 5.
  EXPECT_EQ(p.marks, (std::vector<ComponentMark>{{1, 6540.5f, ""}, {3, 6574.5f, ""}, {4, 6576.0f, ""}}));
  EXPECT_EQ(p.FREF2, 1.0f);
  EXPECT_EQ(p.QREF2, 100.0f);
  EXPECT_EQ(p.QPERF, 200.0f);
  EXPECT_EQ(p.FPERQ, 0.005f);
  EXPECT_EQ(p.run_title, "plot fixture");
  EXPECT_FALSE(p.disc_line_read);
  EXPECT_EQ(p.spectrum.X.size(), 81u);
  EXPECT_EQ(p.spectrum.records_with_uncertainty, 0);
  EXPECT_TRUE(p.spectrum.notes.empty());
}

TEST(PlotInputs, LabelsNotesAndUncertaintiesComeWithTheRecords) {
  RunFolder folder;
  Inputs inputs = testing::plot_fixture();
  inputs.fsm = testing::FsmHeader{.title = "  H-alpha run  "}.text() +
               "A G x 2.0 0.0 0.8 0.0 0.0 0.5 x 6540.0 0.0 0.0   H-alpha, Gauss absorption\r\n"
               "I G x 1.0 0.0 0.3 0.0 0.0 0.0 x 6560.0 0.0 0.0   skipped\r\n"
               "E G x 1.5 0.0 0.4 0.3 0.0 -0.5 x 6575.0 0.0 0.0\r\n"
               "A L x 1.0 0.0 0.2 0.0 0.0 1.0 / a record that ends early\r\n"
               "W /\r\n";
  inputs.spectrum = "2 0 0  OBJECT=HD 116608; BUNIT=erg/s/cm2/A; WAVELENGTHS=air; SOURCE=a.fits\r\n"
                    "6500.0 1.0 0.25\r\n6600.0 2.0 0.5\r\n";
  inputs.write_to(folder);
  CurrentFolder in(folder);
  RecordContext context("");
  const PlotInputs p = read_plot_inputs(context);
  // A record that ends with "/" before its 13th value has no label: it is marked by its LINE.
  EXPECT_EQ(p.marks, (std::vector<ComponentMark>{
                         {1, 6540.5f, "H-alpha, Gauss absorption"}, {3, 6574.5f, ""}, {4, 6576.0f, ""}}));
  EXPECT_EQ(p.run_title, "H-alpha run");
  EXPECT_EQ(p.spectrum.notes.object, "HD 116608");
  EXPECT_EQ(p.spectrum.notes.flux_unit, "erg/s/cm2/A");
  EXPECT_EQ(p.spectrum.notes.wavelengths, "air");
  EXPECT_EQ(p.spectrum.notes.source, "a.fits");
  EXPECT_EQ(p.spectrum.records_with_uncertainty, 2);
  EXPECT_EQ(p.spectrum.SIGMA, (std::vector<REAL>{0.25f, 0.5f}));
}

TEST(PlotInputs, EqualObservedReferenceValuesAreRefused) {
  RunFolder folder;
  Inputs inputs = testing::plot_fixture();
  inputs.qdqd = "100.0\r\n100.0\r\n";
  inputs.write_to(folder);
  CurrentFolder in(folder);
  RecordContext context("");
  EXPECT_EQ(refusal_of(context), "qdqd.txt: the observed values QREF1 and QREF2 are equal (main10 cannot run)");
}

TEST(PlotInputs, TheCentreIsShiftPlusRestWavelength) {
  RunFolder folder;
  Inputs inputs = testing::plot_fixture();
  // 0.1 + 6562.8 in double is 6562.9000000954..., which rounds to the REAL 6562.89990234375.
  inputs.fsm = inputs.fsm.substr(0, inputs.fsm.find("A G x")) + "E G x 1.0 0.0 0.1 0.1 0.0 0.1 x 6562.8 0.0 0.0\r\n";
  inputs.write_to(folder);
  CurrentFolder in(folder);
  RecordContext context("");
  const PlotInputs p = read_plot_inputs(context);
  ASSERT_EQ(p.marks.size(), 1u);
  EXPECT_EQ(p.marks[0].centre, 6562.89990234375f);
}

TEST(PlotInputs, ACentreBeyondTheLargestRealIsRefused) {
  RunFolder folder;
  Inputs inputs = testing::plot_fixture();
  // 3e38 + 3e38 lies beyond the largest REAL (3.4028235e38), in either direction.
  for (const char* shift_and_centre : {"3e38 x 3e38", "-3e38 x -3e38"}) {
    SCOPED_TRACE(shift_and_centre);
    inputs.fsm = inputs.fsm.substr(0, inputs.fsm.find("A G x")) + "A G x 2.0 0.0 0.8 0.0 0.0 0.5 x 6540.0 0.0 0.0\r\n" +
                 "A G x 2.0 0.0 0.8 0.0 0.0 " + shift_and_centre + " 0.0 0.0\r\n";
    inputs.write_to(folder);
    CurrentFolder in(folder);
    RecordContext context("");
    EXPECT_EQ(refusal_of(context),
              "fsm.txt: LINE 2: the centre SHIFT + WAVE0 lies beyond the largest REAL (main10 cannot run)");
  }
}

TEST(PlotInputs, DiscModeHeadersAreReadWithTheirTable) {
  RunFolder folder;
  Inputs inputs = testing::plot_fixture();
  inputs.fsm = testing::FsmHeader{.title = "plot fixture",
                                   .disc_mode = "2",
                                   .disc_records = "0 0.0 0.0\r\n0.0 1.0\r\ncomment\r\ncomment\r\n"}
                   .text() +
               testing::FIXTURE_COMPONENTS;
  inputs.disc = "2\r\n-1.0 0.0\r\n1.0 0.0\r\n";
  inputs.write_to(folder);
  CurrentFolder in(folder);
  RecordContext context("");
  const PlotInputs p = read_plot_inputs(context);
  EXPECT_EQ(p.marks.size(), 3u);
  EXPECT_TRUE(p.disc_line_read);
  // A disc-line.dat that main10 created empty is named so.
  folder.write("disc-line.dat", "");
  EXPECT_EQ(refusal_of(context), "disc-line.dat: the file is empty" + empty_input_hint);
}

}  // namespace
}  // namespace kest::plot

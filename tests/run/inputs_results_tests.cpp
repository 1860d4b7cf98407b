// Runs without line components: input files, calibration, disc line and the six result files.
#include <gtest/gtest.h>

#include "support/record_text.hpp"
#include "support/whole_run.hpp"

namespace kest::testing {
namespace {

const std::string STOP = "Stop - Program terminated.\r\n";
// The whole console of a run that ends without error and prints no line steps: the zero record,
// the stop message and a blank line.
const std::string START_AND_STOP = "          0\r\n" + STOP + "\r\n";
const char* RESULT_FILES[] = {"continum.txt", "ViderOut.txt", "RDF0.txt", "RDF.txt", "RDF1.txt", "RDF2.txt"};

// Reference wavelengths 6500 and 6600 at pixels 1 and 101 (one pixel per unit); reference
// fluxes 2 and 1 at pixels 1 and 11; observed scale 5 and 1, so QPERF = 4 and FPERQ = 0.25:
// every value below is exact.
Inputs exact_scales() {
  Inputs in;
  in.fsm = "title line\r\n1\r\n0\r\n6500.0 6600.0\r\n1 101\r\n2.0 1\r\n1.0 11 1.0 0.0 0.0 0.0\r\n";
  in.qdqd = "5.0\r\n1.0\r\n";
  // The first record is the sample count and two further numbers; each later record is a
  // wavelength and an observed flux.
  in.spectrum = "3 0 0\r\n6500.0 1.0\r\n6550.0 1.5\r\n6600.0 0.5\r\n";
  return in;
}

TEST(ContinuumOnlyRun, WritesTheSixFilesByteForByte) {
  RunFolder folder;
  exact_scales().write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.console, START_AND_STOP);
  EXPECT_EQ(r.errors, "");
  // Field 3 of the last header record is C0 = 1 and the rest are 0, so the continuum and the model
  // are 1 at every sample.
  const std::string one = reals({"1.000000"});
  EXPECT_EQ(folder.read("continum.txt"), integers({"3"}) + one + one + one);
  EXPECT_EQ(folder.read("ViderOut.txt"), integers({"3"}) + one + one + one);
  // RDF0.txt and RDF.txt hold wavelength, model, observation and observation minus model: 1.5 - 1
  // gives 0.5 and 0.5 - 1 gives -0.5.
  EXPECT_EQ(folder.read("RDF0.txt"),
            integers({"3"}) + reals({"6500.000000", "1.000000", "1.000000", "0.000000E+00"}) +
                reals({"6550.000000", "1.000000", "1.500000", "5.000000E-01"}) +
                reals({"6600.000000", "1.000000", "5.000000E-01", "-5.000000E-01"}));
  EXPECT_EQ(folder.read("RDF.txt"),
            integers({"3"}) + reals({"6500.000000", "1.000000", "1.000000", "0.000000E+00"}) +
                reals({"6550.000000", "1.000000", "1.500000", "5.000000E-01"}) +
                reals({"6600.000000", "1.000000", "5.000000E-01", "-5.000000E-01"}));
  // Here the observations are moved to a quarter of their distance from 1 (1.5 becomes 1.125, 0.5
  // becomes 0.875), and column 4 is model minus observation, so its signs are the reverse of
  // RDF.txt.
  EXPECT_EQ(folder.read("RDF1.txt"),
            integers({"3"}) + reals({"6500.000000", "1.000000", "1.000000", "0.000000E+00"}) +
                reals({"6550.000000", "1.000000", "1.125000", "-1.250000E-01"}) +
                reals({"6600.000000", "1.000000", "8.750000E-01", "1.250000E-01"}));
  // Per sample: the wavelength's pixel (6550 gives 51), then the model's and the scaled
  // observation's flux pixels, with flux 2 at pixel 1 and 1 at pixel 11; 1.125 maps to 9.75 and is
  // written as 10, and 0.875 maps to 12.25 and is written as 12.
  EXPECT_EQ(folder.read("RDF2.txt"), integers({"3"}) + integers({"1", "11", "11"}) +
                                         integers({"51", "11", "10"}) + integers({"101", "11", "12"}));
  EXPECT_FALSE(folder.exists("ERROR.TXT"));
}

TEST(ContinuumOnlyRun, TheContinuumPolynomialTakesTheWavelengthInThousands) {
  RunFolder folder;
  Inputs in = exact_scales();
  // C1 = 1, the rest 0: a sample at 500 gets 0.5, one at 2000 gets 2.
  in.fsm = "title\r\n1\r\n0\r\n6500.0 6600.0\r\n1 101\r\n2.0 1\r\n1.0 11 0.0 1.0 0.0 0.0\r\n";
  in.spectrum = "2 0 0\r\n500.0 1.0\r\n2000.0 1.0\r\n";
  in.write_to(folder);
  ASSERT_EQ(folder.run().exit_status, 0);
  // The polynomial's variable is the wavelength divided by 1000, so C1 alone gives 0.5 at 500 and
  // 2 at 2000.
  EXPECT_EQ(folder.read("continum.txt"), integers({"2"}) + reals({"5.000000E-01"}) + reals({"2.000000"}));
}

class SampleCountBelowOne : public ::testing::TestWithParam<std::string> {};

TEST_P(SampleCountBelowOne, EveryFileHoldsOnlyItsCount) {
  RunFolder folder;
  Inputs in = exact_scales();
  // The record after the count is not a sample, so it must never be read.
  in.spectrum = GetParam() + " 0 0\r\nnot a sample\r\n";
  in.write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.console, START_AND_STOP);
  // Each file holds only the count record, with the count copied as given, -5 included.
  for (const char* name : RESULT_FILES) EXPECT_EQ(folder.read(name), integers({GetParam()})) << name;
}

INSTANTIATE_TEST_SUITE_P(ZeroAndNegative, SampleCountBelowOne, ::testing::Values("0", "-5"));

std::string spectrum_of(int count) {
  std::string text = std::to_string(count) + " 0 0\r\n";
  // Wavelengths cycle through 6500 to 6599, so every sample lies inside the calibrated range and
  // has model 1.
  for (int i = 0; i < count; ++i) text += std::to_string(6500 + i % 100) + ".0 1.0\r\n";
  return text;
}

TEST(SampleCountLimit, TenThousandSamplesAreAccepted) {
  RunFolder folder;
  Inputs in = exact_scales();
  in.spectrum = spectrum_of(10000);
  in.write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 0);
  const std::string model = *folder.read("ViderOut.txt");
  // The count record plus one equal-length record per sample, because the model is 1 at every
  // sample.
  EXPECT_EQ(model.size(), integers({"10000"}).size() + 10000 * reals({"1.000000"}).size());
}

TEST(SampleCountLimit, OneMoreStopsAndLeavesEarlierResultsUntouched) {
  RunFolder folder;
  Inputs in = exact_scales();
  in.spectrum = spectrum_of(10001);
  in.write_to(folder);
  // The placeholder contents show whether the refused run opens any result file.
  for (const char* name : RESULT_FILES) folder.write(name, std::string("earlier ") + name);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.console, "          0\r\nERROR REPORT\r\nTOO LONG DATA FILE N_sat=      10001\r\n"
                       "Press Enter to continue\r\n" + STOP + "\r\n");
  EXPECT_EQ(r.errors, "");
  // The count limit is checked before any result file is opened or rewritten.
  for (const char* name : RESULT_FILES) EXPECT_EQ(folder.read(name), std::string("earlier ") + name);
  EXPECT_FALSE(folder.exists("ERROR.TXT"));
}

// Disc line (1,10), (2,20), (4,0) with shift 0 and scale 0.5 over a flat continuum of 1.
Inputs disc_inputs(char mode) {
  Inputs in;
  // After the mode character come a record of three numbers ending with shift 0, then a record
  // with scale 0.5 and two comment records; the calibration records follow.
  in.fsm = std::string("title\r\n1\r\n") + mode +
           "\r\n0 0.0 0.0\r\n0.0 0.5\r\ncomment six\r\ncomment seven\r\n"
           "1.0 5.0\r\n1 5\r\n2.0 1\r\n1.0 11 1.0 0.0 0.0 0.0\r\n";
  in.qdqd = "2.0\r\n1.0\r\n";
  // The first record is the entry count; each entry is a wavelength and a table value.
  in.disc = "3\r\n1.0 10.0\r\n2.0 20.0\r\n4.0 0.0\r\n";
  in.spectrum = "5 0 0\r\n0.5 1.0\r\n1.5 1.0\r\n2.0 1.0\r\n3.0 1.0\r\n5.0 1.0\r\n";
  return in;
}

class DiscModes : public ::testing::TestWithParam<char> {};

TEST_P(DiscModes, AddTheTableLookUpScaled) {
  RunFolder folder;
  disc_inputs(GetParam()).write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.console, START_AND_STOP);
  // The table is interpolated at each wavelength, halved and added to the continuum of 1: 1.5
  // gives 15 and so 8.5, 2.0 gives 11, 3.0 gives 10 and so 6, while 0.5 and 5.0 lie outside the
  // table and keep the continuum of 1.
  EXPECT_EQ(folder.read("ViderOut.txt"), integers({"5"}) + reals({"1.000000"}) + reals({"8.500000"}) +
                                             reals({"11.000000"}) + reals({"6.000000"}) +
                                             reals({"1.000000"}));
  EXPECT_EQ(folder.read("continum.txt"), integers({"5"}) + reals({"1.000000"}) + reals({"1.000000"}) +
                                             reals({"1.000000"}) + reals({"1.000000"}) +
                                             reals({"1.000000"}));
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterComponents, DiscModes, ::testing::Values('1', '2'));

TEST(DiscModes, AnyOtherModeHasNoDiscLineAndSevenHeaderRecords) {
  RunFolder folder;
  Inputs in = exact_scales();
  // With a mode other than 1 or 2, the calibration records follow the mode record directly,
  // without the three disc records.
  in.fsm = "title\r\n1\r\nX\r\n6500.0 6600.0\r\n1 101\r\n2.0 1\r\n1.0 11 1.0 0.0 0.0 0.0\r\n";
  in.write_to(folder);
  EXPECT_EQ(folder.run().exit_status, 0);
  EXPECT_FALSE(folder.exists("disc-line.dat")) << "disc-line.dat is not opened";
}

class DiscCountOutsideTheTable : public ::testing::TestWithParam<std::string> {};

TEST_P(DiscCountOutsideTheTable, EndsTheRunBeforeAnyEntryIsRead) {
  RunFolder folder;
  Inputs in = disc_inputs('1');
  // Only the count is usable; the single entry after it is never reached.
  in.disc = GetParam() + "\r\n1.0 10.0\r\n";
  in.write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.console, "          0\r\n");
  // A read error on the disc file ends the run before any result file is created.
  EXPECT_EQ(r.errors.rfind("\r\nrun-time error F6100: READ(disc-line.dat)\r\n- ", 0), 0u) << r.errors;
  for (const char* name : RESULT_FILES) EXPECT_FALSE(folder.exists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(ZeroNegativeAndTooMany, DiscCountOutsideTheTable,
                         ::testing::Values("0", "-1", "10001"));

TEST(CalibrationErrors, AFluxCalibrationErrorStopsAtStart) {
  const char* headers[] = {
      // IPF1 = IPF2
      "title\r\n1\r\n0\r\n6500.0 6600.0\r\n1 101\r\n2.0 11\r\n1.0 11 1.0 0.0 0.0 0.0\r\n",
      // FREF1 = 0 with FREF2 = 1: refused although the map would be defined
      "title\r\n1\r\n0\r\n6500.0 6600.0\r\n1 101\r\n0.0 1\r\n1.0 11 1.0 0.0 0.0 0.0\r\n",
  };
  for (const char* header : headers) {
    RunFolder folder;
    Inputs in = exact_scales();
    in.fsm = header;
    // The flux calibration is checked before the spectrum is read, so this text is never parsed.
    in.spectrum = "this file is never read";
    in.write_to(folder);
    const RunResult r = folder.run();
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.console, START_AND_STOP);
    EXPECT_EQ(r.errors, "");
    // The message is written to ERROR.TXT as it stands, and no result file is created.
    EXPECT_EQ(folder.read("ERROR.TXT"), " ERROR ON TERENNING  pixel INTO flux CLIBRATION ERROR\r\n");
    for (const char* name : RESULT_FILES) EXPECT_FALSE(folder.exists(name)) << name;
  }
}

TEST(CalibrationErrors, AWavelengthCalibrationErrorStopsWhileRdf2IsWritten) {
  RunFolder folder;
  Inputs in = exact_scales();
  // Both reference wavelengths are 6500, which leaves the wavelength-to-pixel map undefined.
  in.fsm = "title\r\n1\r\n0\r\n6500.0 6500.0\r\n1 101\r\n2.0 1\r\n1.0 11 1.0 0.0 0.0 0.0\r\n";
  in.write_to(folder);
  folder.write("RDF2.txt", "earlier RDF2.txt");
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.console, START_AND_STOP);
  EXPECT_EQ(folder.read("ERROR.TXT"),
            " ERROR ON TERENNING WAVE LENGTH INTO pixel  CLIBRATION ERROR\r\n");
  // The earlier contents of RDF2.txt are replaced by its count record before the first sample
  // fails.
  EXPECT_EQ(folder.read("RDF2.txt"), integers({"3"}));
  // RDF1.txt is already complete: its count record plus three records of 64 characters and a CR LF
  // each.
  EXPECT_EQ(folder.read("RDF1.txt")->size(), integers({"3"}).size() + 3 * 64 + 3 * 2);
}

TEST(CalibrationErrors, AWavelengthCalibrationErrorWithoutSamplesIsNeverMet) {
  RunFolder folder;
  Inputs in = exact_scales();
  in.fsm = "title\r\n1\r\n0\r\n6500.0 6500.0\r\n1 101\r\n2.0 1\r\n1.0 11 1.0 0.0 0.0 0.0\r\n";
  // With no samples, no wavelength is ever converted, so the equal references are never used and
  // the run succeeds.
  in.spectrum = "0 0 0\r\n";
  in.write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(folder.read("RDF2.txt"), integers({"0"}));
}

TEST(CalibrationErrors, EqualObservedScaleValuesDivideByZero) {
  RunFolder folder;
  Inputs in = exact_scales();
  // Equal observed scale values leave nothing to divide by when the scale factors are formed, and
  // the run stops before any error file is written.
  in.qdqd = "3.0\r\n3.0\r\n";
  in.write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.console, "          0\r\n");
  EXPECT_EQ(r.errors, "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
  EXPECT_FALSE(folder.exists("ERROR.TXT"));
}

TEST(CalibrationErrors, APixelOutsideTheIntegerRangeIsAnInvalidOperation) {
  RunFolder folder;
  Inputs in = exact_scales();
  // A wavelength this large gives a pixel that no integer can hold.
  in.spectrum = "1 0 0\r\n3.0E+12 1.0\r\n";
  in.write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.errors, "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n");
  EXPECT_EQ(folder.read("RDF2.txt"), integers({"1"})) << "written up to the failing record";
}

TEST(InputFailures, ATooShortSpectrumEndsTheRun) {
  RunFolder folder;
  Inputs in = exact_scales();
  // The count record promises three samples but only two follow.
  in.spectrum = "3 0 0\r\n6500.0 1.0\r\n6550.0 1.5\r\n";
  in.write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.console, "          0\r\n");
  EXPECT_EQ(r.errors.rfind("\r\nrun-time error F6501: READ(FDftn.txt)\r\n- ", 0), 0u) << r.errors;
  // The spectrum is read in full before any result file is created.
  for (const char* name : RESULT_FILES) EXPECT_FALSE(folder.exists(name)) << name;
}

TEST(InputFailures, AnUnreadableValueNamesTheFileAndTheValue) {
  RunFolder folder;
  Inputs in = exact_scales();
  in.voigt = "1\r\n0.1 1.5.2\r\n";
  in.write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.errors.rfind("\r\nrun-time error F6103: READ(VoigtFtn.txt)\r\n- ", 0), 0u) << r.errors;
  // The error text quotes the value that could not be read.
  EXPECT_NE(r.errors.find("1.5.2"), std::string::npos) << r.errors;
}

TEST(InputFailures, ValuesSpreadOverLinesAndExtraValuesReadAsOneRecord) {
  RunFolder folder;
  Inputs in = exact_scales();
  // Calibration values split over lines, a sample with a third number, a trailing text.
  in.fsm = "title\r\n1\r\n0\r\n6500.0\r\n6600.0\r\n1,101\r\n2.0 1\r\n1.0 11\r\n1.0 0.0\r\n0.0 0.0\r\n";
  // Numbers after a record's second value and text after the last sample are skipped.
  in.spectrum = "3 0 0\r\n6500.0 1.0 99.0\r\n6550.0 1.5\r\n6600.0 0.5 extra\r\nignored\r\n";
  in.write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  RunFolder reference;
  exact_scales().write_to(reference);
  reference.run();
  // The run must match a run of the plain inputs byte for byte in every result file.
  for (const char* name : RESULT_FILES) EXPECT_EQ(folder.read(name), reference.read(name)) << name;
}

}  // namespace
}  // namespace kest::testing

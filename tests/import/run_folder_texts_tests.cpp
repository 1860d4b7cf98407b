// The texts of FDftn.txt and of a starting fsm.txt: records, notes, number texts, the continuum
// record, and a title made safe for the one 80-character line main10 reads.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "outputs/run_folder/run_folder_texts.hpp"

namespace kest::run_folder {
namespace {

// The first wavelength has more digits than a REAL keeps, so its text shows the nearest
// single-precision value (3828.2474331682283 is written 3828.2473). The fluxes include a negative
// zero and a value written in exponent form. No uncertainties are set, so sample lines carry two
// numbers.
spectra::ImportedSamples three_samples() {
  spectra::ImportedSamples s;
  s.wavelengths = {3828.2474331682283, 3829.129, 6564.614};
  s.fluxes = {510.098f, -0.0f, 1e-7f};
  return s;
}

// Setting uncertainties adds a third number to each sample line. The count record "3 0 0" is
// unchanged, and 1e30f is written as "1e+30".
TEST(SpectrumFileText, CountRecordThenSamples) {
  spectra::ImportedSamples s = three_samples();
  EXPECT_EQ(spectrum_file_text(s, {}), "3 0 0\n3828.2473 510.098\n3829.129 -0\n6564.614 1e-07\n");
  s.uncertainties = {7.0794263f, 0.5f, 1e30f};
  EXPECT_EQ(spectrum_file_text(s, {}), "3 0 0\n3828.2473 510.098 7.0794263\n3829.129 -0 0.5\n6564.614 1e-07 1e+30\n");
}

// The notes are joined with "; ", so a semicolon inside a note becomes a comma, as "HD 116608; A1
// V" shows. The joined notes sit two blanks after the count record.
TEST(SpectrumFileText, NotesFollowTheCountRecordAfterTwoBlanks) {
  const SpectrumNotes notes{"HD 116608; A1 V", "1.0E-17 erg/cm/s/Ang", "air", "sdss star.fits"};
  EXPECT_EQ(spectrum_file_text(three_samples(), notes),
            "3 0 0  OBJECT=HD 116608, A1 V; BUNIT=1.0E-17 erg/cm/s/Ang; WAVELENGTHS=air; SOURCE=sdss star.fits\n"
            "3828.2473 510.098\n3829.129 -0\n6564.614 1e-07\n");
  // Empty notes are dropped with their keys, leaving only SOURCE after the two blanks.
  EXPECT_EQ(spectrum_file_text(three_samples(), SpectrumNotes{"", "", "", "a.txt"}).substr(0, 20),
            "3 0 0  SOURCE=a.txt\n");
}

// Reads lines from the start of the text, so a number of 1 gives the first line.
std::string line(const std::string& text, int number) {
  std::istringstream in(text);
  std::string l;
  for (int i = 0; i < number; ++i) std::getline(in, l);
  return l;
}

TEST(StartingFiles, TitleIsOneLineOfAtMost80Characters) {
  const ContinuumLevel level{2.5f, ContinuumLevel::Method::clipped_median};
  EXPECT_EQ(line(starting_files(three_samples(), level, {}, "Imported from odd\nname\t.fits").fsm, 1),
            "Imported from odd?name?.fits");
  const std::string long_title(100, 'x');
  EXPECT_EQ(line(starting_files(three_samples(), level, {}, long_title).fsm, 1), std::string(80, 'x'));
  EXPECT_EQ(line(starting_files(three_samples(), level, {}, long_title).fsm, 2).substr(0, 2), "1 ");
}

TEST(StartingFiles, CalibrationFromFirstAndLastSampleAndTheLevel) {
  const StartingFiles files =
      starting_files(three_samples(), ContinuumLevel{510.098f, ContinuumLevel::Method::clipped_median}, {}, "t");
  // The first and last sample wavelengths, written at REAL precision, bound the range.
  EXPECT_EQ(line(files.fsm, 4).substr(0, 20), "3828.2473 6564.614  ");
  EXPECT_EQ(line(files.fsm, 5).substr(0, 6), "1 3   ");
  EXPECT_EQ(line(files.fsm, 6).substr(0, 10), "1.0 101   ");
  EXPECT_EQ(line(files.fsm, 7).substr(0, 24), "0.0 1 1.0 0.0 0.0 0.0   ");
  // The end record names the middle of the range, 5196.4305 rounded to 0.1.
  EXPECT_EQ(line(files.fsm, 8).substr(0, 48), "W G x 1.0 0.0 0.0 0.0 0.0 0.0 x 5196.4 0.0 0.0  ");
  // The continuum level's value becomes the first record of qdqd, followed by two blanks.
  EXPECT_EQ(line(files.qdqd, 1).substr(0, 9), "510.098  ");
  EXPECT_EQ(line(files.qdqd, 2).substr(0, 5), "0.0  ");
  EXPECT_EQ(line(files.voigt, 2).substr(0, 10), "0.0 10.0  ");
}

TEST(StartingFiles, FittedContinuumCoefficientsAreWrittenAsTheRealsThemselves) {
  // Whole numbers keep a decimal point; every text reads back as exactly its REAL.
  const StartingContinuum continuum{{4.2724414f, -0.49584186f, 7.0f, -1e-7f}, "fitted, degree 3"};
  const StartingFiles files = starting_files(
      three_samples(), ContinuumLevel{90.225464f, ContinuumLevel::Method::fitted_continuum}, continuum, "t");
  EXPECT_EQ(line(files.fsm, 7),
            "0.0 1 4.2724414 -0.49584186 7.0 -1e-07  model flux 0 at flux pixel 1; continuum C0 C1 C2 C3: fitted, "
            "degree 3");
  // The fitted level is written as its shortest text, then padded with blanks before its note.
  EXPECT_EQ(line(files.qdqd, 1),
            "90.225464                     observed value of model flux 1: the fitted continuum at the middle of the "
            "spectrum");
}

}  // namespace
}  // namespace kest::run_folder

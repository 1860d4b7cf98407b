// The notes of FDftn.txt's first record: written and read back, read from a run folder, and
// never seen by main10.
#include <gtest/gtest.h>

#include "inputs/input_files.hpp"
#include "record_io/record_io.hpp"
#include "run_files/spectrum_notes.hpp"
#include "support/temporary_folder.hpp"

namespace kest {
namespace {

// The notes are written as KEY=value pairs joined by "; " in the order OBJECT, BUNIT, WAVELENGTHS,
// SOURCE. A ';' inside a value is written as ',', so the object does not read back exactly as
// given. Text with no known key parses to empty notes, blanks around a key and its value are
// dropped, and an unknown key such as OTHER does not disturb BUNIT.
TEST(SpectrumNotes, ReadBackAsWritten) {
  SpectrumNotes n{"HD 116608; A1 V", "1.0E-17 erg/cm/s/Ang", "air", "sdss Astar.fits"};
  const std::string text = spectrum_notes_text(n);
  EXPECT_EQ(text, "OBJECT=HD 116608, A1 V; BUNIT=1.0E-17 erg/cm/s/Ang; WAVELENGTHS=air; SOURCE=sdss Astar.fits");
  const SpectrumNotes back = parse_spectrum_notes(text);
  EXPECT_EQ(back.object, "HD 116608, A1 V") << "a ';' of a value cannot stand in the notes";
  EXPECT_EQ(back.flux_unit, n.flux_unit);
  EXPECT_EQ(back.wavelengths, n.wavelengths);
  EXPECT_EQ(back.source, n.source);
  EXPECT_TRUE(parse_spectrum_notes("").empty());
  EXPECT_TRUE(parse_spectrum_notes("observed 2024; no keys here").empty());
  EXPECT_EQ(parse_spectrum_notes(" BUNIT = counts ;OTHER=x").flux_unit, "counts");
}

// The notes follow the numbers on the first record, which also gives N_sat, and the two CRLF
// records after it give the X values. The context takes the folder with a trailing '/'.
TEST(SpectrumNotes, ReadFromTheFirstRecordOfTheSpectrum) {
  testing::TemporaryFolder dir;
  dir.write("FDftn.txt", "2 0 0  OBJECT=Vega; WAVELENGTHS=vacuum\r\n6500.0 1.0\r\n6501.0 1.1\r\n");
  RecordContext context(dir.path().string() + "/");
  const Spectrum s = read_spectrum(context, FileAccess::read_only);
  EXPECT_EQ(s.N_sat, 2);
  EXPECT_EQ(s.notes.object, "Vega");
  EXPECT_EQ(s.notes.wavelengths, "vacuum");
  EXPECT_EQ(s.X, (std::vector<REAL>{6500.0f, 6501.0f}));
}

}  // namespace
}  // namespace kest

// The words of a run's figure from its files: the marks' labels, the title and the wavelength
// axis's air or vacuum.
#include <gtest/gtest.h>

#include "commands/plot/figure_texts.hpp"

namespace kest::plot {
namespace {

// One row of the table: the record's label as read from the file, and the text mark_label is
// expected to return for it when the component's LINE is 7.
struct MarkCase {
  std::string name;
  std::string record_label;
  std::string shown;
};

class MarkLabels : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkLabels, NameTheComponentInFewWords) { EXPECT_EQ(mark_label(GetParam().record_label, 7), GetParam().shown); }

// Worked cut: "weak blend in the b1 wing" keeps its first 20 characters "weak blend in the b1",
// which end with a whole word, then "..."; the 24-character "Fe1234567890123456789012" has no
// space, so it is cut at 20 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkLabels,
    ::testing::Values(
        MarkCase{"NameAndNote", "H-alpha, Voigt absorption", "H-alpha"},
        MarkCase{"NameColonNote", "[N II] 6548.05: Gauss emission, sigma 0.9", "[N II] 6548.05"},
        MarkCase{"NameSemicolonNote", "He I; blended", "He I"},
        MarkCase{"NameAlone", "Fe II", "Fe II"},
        // 20 characters at most: cut after the last word that ends within them.
        MarkCase{"TwentyCharacters", "H-alpha photosphere", "H-alpha photosphere"},
        MarkCase{"LongName", "weak blend in the b1 wing", "weak blend in the b1..."},
        MarkCase{"OneLongWord", "Fe1234567890123456789012", "Fe123456789012345678..."},
        MarkCase{"Markup", "Fe_I 10^3", "Fe\\_I 10\\^3"},
        MarkCase{"NoLabel", "", "LINE 7"},
        MarkCase{"OnlyANote", "  : a note", "LINE 7"}),
    [](const auto& info) { return info.param.name; });

// Builds SpectrumNotes with only the object, source and wavelengths set, so each row states just
// the notes its case depends on; the other fields keep their defaults.
SpectrumNotes notes(const std::string& object, const std::string& source = "", const std::string& wavelengths = "") {
  SpectrumNotes n;
  n.object = object;
  n.source = source;
  n.wavelengths = wavelengths;
  return n;
}

struct TitleCase {
  std::string name;
  SpectrumNotes notes;
  std::string run_title;
  std::string title;
};

class Titles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Titles, NameTheObjectAndTheRun) {
  // "run_7" is the third argument; the Nothing row expects it in the fallback title with its "_"
  // escaped.
  EXPECT_EQ(figure_title(GetParam().notes, GetParam().run_title, "run_7"), GetParam().title);
}

// The rows give the order: object and run title joined by ": ", the run title alone when it
// already names the object, then the object, the run title or the escaped source alone; a title of
// only spaces counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, Titles,
    ::testing::Values(
        TitleCase{"ObjectAndRun", notes("HD 116608"), "H-alpha, two components", "HD 116608: H-alpha, two components"},
        // A title that names the object already (in any case) stands alone.
        TitleCase{"RunNamesTheObject", notes("hd 116608"), "H-alpha of HD 116608 (A1 V)", "H-alpha of HD 116608 (A1 V)"},
        TitleCase{"ObjectOnly", notes("GRW +70 5824", "grw.fits"), "  ", "GRW +70 5824"},
        TitleCase{"RunOnly", notes("", "grw.fits"), "The Sun around Mg I b", "The Sun around Mg I b"},
        TitleCase{"SourceOnly", notes("", "sdss_1.fits"), "", "sdss\\_1.fits"},
        TitleCase{"Nothing", notes(""), "", "main10 run in run\\_7"}),
    [](const auto& info) { return info.param.name; });

// The notes are matched without regard to case or surrounding spaces, and "Vac" counts as vacuum;
// any other word or no word gives the plain quantity.
TEST(WavelengthQuantity, SaysAirOrVacuumWhenTheNotesDo) {
  EXPECT_EQ(wavelength_quantity(notes("", "", "air")), "air wavelength");
  EXPECT_EQ(wavelength_quantity(notes("", "", "AIR")), "air wavelength");
  EXPECT_EQ(wavelength_quantity(notes("", "", "vacuum")), "vacuum wavelength");
  EXPECT_EQ(wavelength_quantity(notes("", "", " Vac ")), "vacuum wavelength");
  EXPECT_EQ(wavelength_quantity(notes("", "", "barycentric")), "wavelength");
  EXPECT_EQ(wavelength_quantity(notes("")), "wavelength");
}

}  // namespace
}  // namespace kest::plot

// Whole runs of main10-plot: the real main10 makes the result files of a small fixture in a
// fresh temporary folder, then the real main10-plot draws them or refuses bad input.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plot/plot_fixture.hpp"
#include "support/whole_run.hpp"

namespace kest::testing {
namespace {

namespace fs = std::filesystem;

// Runs the main10-plot program in the folder. RunFolder::run without a program path runs main10
// itself, as run_main10 does.
RunResult plot(const RunFolder& folder, const std::vector<std::string>& arguments = {}) {
  return folder.run(arguments, MAIN10_PLOT_PATH);
}

// A folder holding the fixture's inputs and the result files of main10's run on them.
void run_main10(const RunFolder& folder, const Inputs& inputs = plot_fixture()) {
  inputs.write_to(folder);
  // Every test that plots needs main10's result files (RDF.txt, RDF1.txt, continum.txt and the
  // rest) from a run that ended with status 0.
  ASSERT_EQ(folder.run().exit_status, 0);
}

struct PixelSize {
  std::uint32_t width = 0, height = 0;
};

// The size recorded in a png's IHDR chunk: after the 8-byte signature, the chunk's length and
// type (8 bytes), the width and height as big-endian 32-bit numbers.
PixelSize ihdr_size(const std::string& png) {
  // The first 24 bytes reach the end of the height field: 8 of signature, 4 of chunk length and 4
  // of type at offset 12, then width at 16 and height at 20. Anything shorter, or without IHDR at
  // that offset, gives 0 by 0, which fails every size check.
  if (png.size() < 24 || png.compare(12, 4, "IHDR") != 0) return {};
  // Reads four bytes most significant first: 00 00 04 B0 gives (0x04 << 8) | 0xB0 = 1200.
  auto big_endian = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  return {big_endian(16), big_endian(20)};
}

struct PixelCensus {
  std::size_t total = 0, light = 0, dark = 0, red = 0, blue = 0, green = 0;
};

// Decodes a png with libpng and counts light, dark, red (the model), blue (the continuum) and
// green (the component marks) pixels.
PixelCensus census(const std::string& png) {
  // The simplified libpng reader needs version set and the other fields zeroed before begin_read.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  PixelCensus c;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return c;
  // Asking for RGB makes libpng deliver 3 bytes per pixel whatever the stored format, which the
  // counting loop assumes.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  // A failed decode returns a census with total 0, which fails the tests that check the total.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return c;
  // Steps by whole pixels; i + 2 < size keeps the blue byte inside the buffer.
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
    const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
    ++c.total;
    // For example, pure red (255, 0, 0) counts as red only, and mid grey (128, 128, 128) counts in
    // no class.
    if (r > 200 && g > 200 && b > 200) ++c.light;
    if (r < 80 && g < 80 && b < 80) ++c.dark;
    if (r > 150 && g < 80 && b < 80) ++c.red;
    if (b > r + 60 && b > g + 40) ++c.blue;
    if (g > r + 60 && g > b + 30) ++c.green;
  }
  return c;
}

TEST(PlotCommand, DrawsTheFigureOfARunAndChangesNothingElse) {
  RunFolder folder;
  run_main10(folder);
  // A snapshot of every file's contents, compared afterwards to show that the plot only adds
  // figure.png.
  const std::map<std::string, std::string> before = folder.files();
  const RunResult r = plot(folder);
  EXPECT_EQ(r.exit_status, 0);
  // Nothing goes to standard output; the single report line goes to standard error.
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(r.errors, "main10-plot: wrote figure.png (81 samples)\n");

  std::map<std::string, std::string> after = folder.files();
  const std::string png = after["figure.png"];
  after.erase("figure.png");
  EXPECT_EQ(after, before);

  const PixelSize size = ihdr_size(png);
  EXPECT_EQ(size.width, 1200u);
  EXPECT_EQ(size.height, 800u);
  const PixelCensus c = census(png);
  // Equal only when the whole 1200 by 800 image was decoded.
  ASSERT_EQ(c.total, 1200u * 800u);
  // Mostly white background, with black axes, text and observation, a red model and a blue
  // continuum drawn on it.
  EXPECT_GT(c.light, c.total / 2);
  // Dark pixels must be more than 1 in 200 of the image, and light ones more than half.
  EXPECT_GT(c.dark, c.total / 200);
  EXPECT_GT(c.red, 500u);
  EXPECT_GT(c.blue, 200u);
}

TEST(PlotCommand, TheModelScaleAndAWindowDrawTheirSamples) {
  RunFolder folder;
  run_main10(folder);
  // The window is given here as --window=W1:W2 and elsewhere as --window W1:W2; both forms are
  // accepted.
  const RunResult r = plot(folder, {"--scale", "model", "--window=6530:6560", "--size", "640x480"});
  EXPECT_EQ(r.exit_status, 0);
  // 6530 to 6560 in steps of 1.25 from 6500: samples 24 to 48.
  EXPECT_EQ(r.errors, "main10-plot: wrote figure.png (25 samples)\n");
  const std::string png = folder.read("figure.png").value_or("");
  const PixelSize size = ihdr_size(png);
  EXPECT_EQ(size.width, 640u);
  EXPECT_EQ(size.height, 480u);
  const PixelCensus c = census(png);
  EXPECT_GT(c.light, c.total / 2);
  EXPECT_GT(c.red, 100u);
}

TEST(PlotCommand, ComponentMarksAreDrawnOnlyInsideTheWindow) {
  RunFolder folder;
  run_main10(folder);
  // The marks lie at 6540.5, 6574.5 and 6576: none between 6500 and 6530, so neither a tick nor
  // the legend's entry for them; one between 6530 and 6560.
  ASSERT_EQ(plot(folder, {"--window", "6500:6530", "--output", "none.png"}).exit_status, 0);
  // With no mark inside the window there is no green pixel at all, since the legend leaves out its
  // entry for marks too.
  EXPECT_EQ(census(folder.read("none.png").value_or("")).green, 0u);
  ASSERT_EQ(plot(folder, {"--window", "6530:6560", "--output", "one.png"}).exit_status, 0);
  EXPECT_GT(census(folder.read("one.png").value_or("")).green, 20u);
}

struct FormatCase {
  std::string output;
  std::string signature;  // bytes the file starts with, or holds near its start
};

// Gives each parameter a readable name in gtest's failure messages.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.output; }

class PictureFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PictureFormats, TheExtensionChoosesTheFormat) {
  RunFolder folder;
  run_main10(folder);
  // A fresh subfolder lets the directory count below see only what the plot wrote there.
  fs::create_directory(folder.path() / "pictures");
  const std::string output = "pictures/" + GetParam().output;
  const RunResult r = plot(folder, {"--output", output});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.errors, "main10-plot: wrote " + output + " (81 samples)\n");
  const std::string bytes = folder.read(output).value_or("");
  // The signature is searched for in the first 256 bytes, because in an SVG the "<svg" tag may
  // follow a prolog.
  EXPECT_NE(bytes.substr(0, 256).find(GetParam().signature), std::string::npos) << bytes.substr(0, 64);
  // The picture only: no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "pictures"), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    PngPdfSvg, PictureFormats,
    ::testing::Values(FormatCase{"fit.png", "\x89PNG\r\n\x1a\n"}, FormatCase{"fit.pdf", "%PDF-"},
                      FormatCase{"fit.svg", "<svg"}, FormatCase{"FIT.PDF", "%PDF-"}),
    [](const auto& info) {
      // gtest names may hold only letters, digits and underscores, so fit.png becomes fit_png.
      // FIT.PDF becomes FIT_PDF, distinct from fit_pdf, and shows the extension is matched
      // whatever its case.
      std::string name;
      for (char ch : info.param.output) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// A bad input: what is done to the run folder after main10's run, the arguments, and two parts
// of the one-line error: the file or argument it names and the problem.
struct BadInputCase {
  std::string name;
  // Applied after main10's run and before the plot.
  std::function<void(const RunFolder&)> damage;
  std::vector<std::string> arguments;
  // Includes its ": " separator. Where the message has no separate problem, as for an unknown
  // option, names holds the whole message and problem is empty.
  std::string names;
  std::string problem;
};

void remove_file(const RunFolder& f, const std::string& name) { fs::remove(f.path() / name); }

// The file's first lines only.
std::string first_lines(const std::string& text, int lines) {
  // Each find moves just past the next '\n', so first_lines(t, 41) keeps the count line and 40
  // samples with their CR LF endings.
  std::size_t at = 0;
  for (int i = 0; i < lines; ++i) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

// The file with one line replaced (lines counted from 1).
std::string with_line(const std::string& text, int line, const std::string& replacement) {
  // start is the offset where the line begins, and only the text up to its '\n' is replaced. The
  // '\n' stays, so each replacement ends in '\r' to keep CR LF line ends.
  const std::size_t start = line == 1 ? 0 : first_lines(text, line - 1).size();
  return text.substr(0, start) + replacement + text.substr(text.find('\n', start));
}

std::vector<BadInputCase> bad_inputs() {
  // Builds a damage step that reads the file, passes its text through change and writes the result
  // back; a file that is absent is read as empty.
  auto edit = [](const std::string& file, std::function<std::string(const std::string&)> change) {
    return [file, change](const RunFolder& f) { f.write(file, change(f.read(file).value_or(""))); };
  };
  // TruncatedInsideARecord keeps 11 lines plus 20 bytes of the twelfth, a partial record, so the
  // file ends after 10 samples. ImpossibleCount goes beyond the 10000 limit. The span 6500 to 6600
  // is 6500 + 1.25 * 80. NoSamples reruns main10 with 0 samples in the same folder.
  return {
      {"MissingComparisonFile", [](const RunFolder& f) { remove_file(f, "RDF.txt"); }, {},
       "RDF.txt: ", "no such file; run main10 in this folder first"},
      {"MissingModelScaleFile", [](const RunFolder& f) { remove_file(f, "RDF1.txt"); },
       {"--scale", "model"}, "RDF1.txt: ", "no such file"},
      {"MissingContinuum", [](const RunFolder& f) { remove_file(f, "continum.txt"); }, {},
       "continum.txt: ", "no such file"},
      {"EmptyComparisonFile", edit("RDF.txt", [](const std::string&) { return ""; }), {},
       "RDF.txt: ", "the file is empty"},
      {"ComparisonFileIsAFolder",
       [](const RunFolder& f) {
         // A folder takes the file's name, so the name exists but is not a regular file.
         remove_file(f, "RDF.txt");
         fs::create_directory(f.path() / "RDF.txt");
       },
       {}, "RDF.txt: ", "not a regular file"},
      {"TruncatedBetweenRecords", edit("RDF.txt", [](const std::string& t) { return first_lines(t, 41); }),
       {}, "RDF.txt: ", "truncated: the file announces 81 samples but ends after 40"},
      {"TruncatedInsideARecord",
       edit("RDF.txt", [](const std::string& t) { return first_lines(t, 11) + t.substr(first_lines(t, 11).size(), 20); }),
       {}, "RDF.txt: ", "truncated: the file announces 81 samples but ends after 10"},
      {"TruncatedContinuum", edit("continum.txt", [](const std::string& t) { return first_lines(t, 3); }),
       {}, "continum.txt: ", "truncated: the file announces 81 samples but ends after 2"},
      {"GarbledValue", edit("RDF.txt", [](const std::string& t) { return with_line(t, 10, " 6511.25 1.0 abc 0.5\r"); }),
       {}, "RDF.txt: ", "line 10: "},
      {"GarbledCount", edit("RDF1.txt", [](const std::string& t) { return with_line(t, 1, "eighty-one\r"); }),
       {"--scale", "model"}, "RDF1.txt: ", "the sample count: line 1: "},
      {"ImpossibleCount", edit("RDF.txt", [](const std::string& t) { return with_line(t, 1, " 20000\r"); }),
       {}, "RDF.txt: ", "the sample count 20000 exceeds 10000"},
      {"NoSamples", [](const RunFolder& f) { run_main10(f, plot_fixture(0)); }, {}, "RDF.txt: ",
       "holds no samples"},
      {"FilesOfDifferentRuns",
       [](const RunFolder& f) {
         // A second, separate run gives a continum.txt of 60 samples to set beside the 81-sample
         // results.
         RunFolder other;
         run_main10(other, plot_fixture(60));
         f.write("continum.txt", other.read("continum.txt").value_or(""));
       },
       {}, "continum.txt: ", "holds 60 samples but RDF.txt holds 81: the files come from different runs"},
      {"WindowWithoutSamples", [](const RunFolder&) {}, {"--window", "7000:7100"}, "--window '7000:7100': ",
       "no sample of RDF.txt lies in the window; the samples span 6500 to 6600"},
      {"MissingComponentFile", [](const RunFolder& f) { remove_file(f, "fsm.txt"); }, {}, "fsm.txt: ",
       "no such file"},
      {"MissingObservedScaleFile", [](const RunFolder& f) { remove_file(f, "qdqd.txt"); }, {},
       "qdqd.txt: ", "no such file"},
      {"GarbledComponentRecord",
       edit("fsm.txt", [](const std::string& t) { return with_line(t, 9, "E G x wide 0.0 0.4 0.3 0.0 -0.5 x 6575.0 0.0 0.0\r"); }),
       {}, "fsm.txt: ", "line 9: "},
      {"DiscLineFileMissing",
       edit("fsm.txt", [](const std::string& t) {
         // Puts in place of that fsm.txt line the lines FsmHeader writes for a disc mode and its
         // records, as EditedInputs does for mode 2, here with mode 1. plot_fixture writes no
         // disc-line.dat, so the plot names that file.
         return with_line(t, 3, "1\r\n0 0.0 0.0\r\n0.0 1.0\r\ncomment\r\ncomment\r");
       }),
       {}, "disc-line.dat: ", "no such file"},
      {"OutputOfAnotherFormat", [](const RunFolder&) {}, {"--output", "fit.jpg"}, "--output 'fit.jpg': ",
       "the name must end in .png, .pdf or .svg"},
      {"OutputFolderMissing", [](const RunFolder&) {}, {"--output", "nowhere/fit.png"},
       "--output 'nowhere/fit.png': ", "the folder nowhere does not exist"},
      {"SizeTooSmall", [](const RunFolder&) {}, {"--size", "100x800"}, "--size '100x800': ",
       "each side must lie between 200 and 4000 pixels"},
      {"SizeMalformed", [](const RunFolder&) {}, {"--size", "1200"}, "--size '1200': ",
       "expected WIDTHxHEIGHT in pixels"},
      {"WindowReversed", [](const RunFolder&) {}, {"--window", "6600:6500"}, "--window '6600:6500': ",
       "W1 must be less than W2"},
      {"WindowMalformed", [](const RunFolder&) {}, {"--window", "6500-6600"}, "--window '6500-6600': ",
       "expected W1:W2"},
      {"UnknownScale", [](const RunFolder&) {}, {"--scale", "pixel"}, "--scale 'pixel': ",
       "expected observed or model"},
      {"UnknownOption", [](const RunFolder&) {}, {"--colour", "red"}, "unknown option '--colour'", ""},
      {"ValueMissing", [](const RunFolder&) {}, {"--output"}, "--output: ", "a value is missing"},
      {"StrayArgument", [](const RunFolder&) {}, {"figure.png"}, "unexpected argument 'figure.png'", ""},
  };
}

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, OneLineErrorStatusTwoAndNoPictureOrOtherChange) {
  const BadInputCase& c = GetParam();
  RunFolder folder;
  run_main10(folder);
  c.damage(folder);
  const std::map<std::string, std::string> before = folder.files();
  const RunResult r = plot(folder, c.arguments);
  // Status 2 marks bad input; a picture that cannot be put in place gives 1 instead.
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.console, "");
  // rfind at position 0 returns 0 only when the errors start with the expected text.
  EXPECT_EQ(r.errors.rfind("main10-plot: " + c.names + c.problem, 0), 0u) << r.errors;
  // The only newline is the last character, so the report is exactly one line.
  EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
  // Unchanged files also mean no picture was written.
  EXPECT_EQ(folder.files(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(bad_inputs()),
                         [](const auto& info) { return info.param.name; });

TEST(PlotCommand, AnErrorLeavesAnOlderPictureAsItWas) {
  RunFolder folder;
  run_main10(folder);
  // A failed plot must neither replace nor remove a figure.png already there.
  folder.write("figure.png", "the picture of an earlier run");
  remove_file(folder, "continum.txt");
  EXPECT_EQ(plot(folder).exit_status, 2);
  EXPECT_EQ(folder.read("figure.png"), "the picture of an earlier run");
}

TEST(PlotCommand, APictureThatCannotBePutInPlaceIsAFailureAndLeavesNoFile) {
  RunFolder folder;
  run_main10(folder);
  // A folder named figure.png makes the final placing of the drawn picture fail.
  fs::create_directory(folder.path() / "figure.png");
  const std::map<std::string, std::string> before = folder.files();
  const RunResult r = plot(folder);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.errors.rfind("main10-plot: figure.png: cannot put the picture in place: ", 0), 0u) << r.errors;
  EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
  // No temporary file is left beside it either.
  EXPECT_EQ(folder.files(), before);
}

// Sets a file's modification time this many seconds after another's (before it, when negative).
void make_newer(const RunFolder& f, const std::string& name, const std::string& than, int seconds = 10) {
  // Counts from the other file's time rather than the clock, so the order holds however close
  // together the two files were written.
  fs::last_write_time(f.path() / name, fs::last_write_time(f.path() / than) + std::chrono::seconds(seconds));
}

// The fixture with its first record's shape written in lower case, which main10 refuses.
Inputs with_unknown_shape() {
  Inputs in = plot_fixture();
  // Replaces the 3 characters "A G" of the first record with "A g".
  in.fsm.replace(in.fsm.find("A G x 2.0"), 3, "A g");
  return in;
}

TEST(StaleResults, AfterARunThatStoppedNothingIsDrawnAndTheReportIsShown) {
  RunFolder folder;
  run_main10(folder);
  folder.write("fsm.txt", with_unknown_shape().fsm);
  // main10 stops on the unknown shape with status 1 and writes ERROR.TXT, leaving the first run's
  // result files in place.
  ASSERT_EQ(folder.run().exit_status, 1);
  ASSERT_TRUE(folder.exists("ERROR.TXT"));
  // fsm.txt is now also newer than the results, so the forced plot warns of both the stopped run
  // and the edit.
  make_newer(folder, "fsm.txt", "RDF.txt");
  const std::map<std::string, std::string> before = folder.files();
  const RunResult r = plot(folder);
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(r.errors,
            "main10-plot: ERROR.TXT: UNKNOWN SHAPE CODE g IN LINE 1 (main10's last run stopped; run it again after "
            "mending fsm.txt)\n");
  EXPECT_EQ(folder.files(), before);

  // --force turns both refusals into warnings, in the order shown, and draws the earlier run's
  // results.
  const RunResult forced = plot(folder, {"--force"});
  EXPECT_EQ(forced.exit_status, 0);
  EXPECT_EQ(forced.errors,
            "main10-plot: warning: ERROR.TXT: UNKNOWN SHAPE CODE g IN LINE 1 (main10's last run stopped); drawing "
            "the results of an earlier run (--force)\n"
            "main10-plot: warning: fsm.txt is newer than main10's results; drawn anyway (--force)\n"
            "main10-plot: wrote figure.png (81 samples)\n");
  EXPECT_TRUE(folder.exists("figure.png"));
}

struct EditedCase {
  std::string name;
  std::vector<std::string> edited;  // made newer than the results
  std::vector<std::string> arguments;
  // Empty keeps plot_fixture's own header; otherwise the header is rebuilt with this disc mode and
  // the disc records.
  std::string disc_mode;
  std::string error;  // after "main10-plot: "; empty: drawn
};

void PrintTo(const EditedCase& c, std::ostream* os) { *os << c.name; }

class EditedInputs : public ::testing::TestWithParam<EditedCase> {};

TEST_P(EditedInputs, AreNamedUnlessTheRunDoesNotReadThem) {
  const EditedCase& c = GetParam();
  RunFolder folder;
  Inputs in = plot_fixture();
  if (!c.disc_mode.empty()) {
    in.fsm = testing::FsmHeader{.title = "plot fixture",
                                .disc_mode = c.disc_mode,
                                .disc_records = "0 0.0 0.0\r\n0.0 1.0\r\ncomment\r\ncomment\r\n"}
                 .text() +
             FIXTURE_COMPONENTS;
  }
  // disc-line.dat is written in every case, so in DiscLineUnread it exists to be made newer even
  // though disc mode 0 does not read it.
  in.disc = "2\r\n-1.0 0.0\r\n1.0 0.0\r\n";
  run_main10(folder, in);
  // Each edited file is set 10 seconds after continum.txt, one of the results.
  for (const std::string& name : c.edited) make_newer(folder, name, "continum.txt");
  const std::map<std::string, std::string> before = folder.files();
  const RunResult r = plot(folder, c.arguments);
  // An empty error means the plot must draw and succeed despite the edit.
  if (c.error.empty()) {
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.errors, "main10-plot: wrote figure.png (81 samples)\n");
    return;
  }
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.errors, "main10-plot: " + c.error + "\n");
  EXPECT_EQ(folder.files(), before);
}

// In Three the names come as VoigtFtn.txt, fsm.txt, FDftn.txt, which is not the order edited, so
// the plot fixes the order itself. ResultsOnly shows that result files newer than another result
// are not taken as edited inputs.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditedInputs,
    ::testing::Values(
        EditedCase{"Components", {"fsm.txt"}, {}, "", "fsm.txt is newer than main10's results: run main10 again"},
        EditedCase{"ObservedScale", {"qdqd.txt"}, {}, "", "qdqd.txt is newer than main10's results: run main10 again"},
        EditedCase{"Spectrum", {"FDftn.txt"}, {"--scale", "model"}, "",
                   "FDftn.txt is newer than main10's results: run main10 again"},
        EditedCase{"VoigtLimits", {"VoigtFtn.txt"}, {}, "",
                   "VoigtFtn.txt is newer than main10's results: run main10 again"},
        EditedCase{"Three", {"FDftn.txt", "fsm.txt", "VoigtFtn.txt"}, {}, "",
                   "VoigtFtn.txt, fsm.txt and FDftn.txt are newer than main10's results: run main10 again"},
        EditedCase{"DiscLineOfDiscMode2", {"disc-line.dat"}, {}, "2",
                   "disc-line.dat is newer than main10's results: run main10 again"},
        // Disc mode 0 does not read disc-line.dat.
        EditedCase{"DiscLineUnread", {"disc-line.dat"}, {}, "", ""},
        // Results written after a result file they are compared with: nothing newer.
        EditedCase{"ResultsOnly", {"RDF.txt", "RDF1.txt"}, {}, "", ""}),
    [](const auto& info) { return info.param.name; });

TEST(StaleResults, ForceDrawsAfterAnEditWithAWarning) {
  RunFolder folder;
  run_main10(folder);
  make_newer(folder, "qdqd.txt", "RDF.txt");
  const RunResult r = plot(folder, {"--force", "--window", "6530:6560"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.errors,
            "main10-plot: warning: qdqd.txt is newer than main10's results; drawn anyway (--force)\n"
            "main10-plot: wrote figure.png (25 samples)\n");
  // The model is still drawn inside the narrowed window.
  EXPECT_GT(census(folder.read("figure.png").value_or("")).red, 100u);
}

TEST(StaleResults, AnInputThatMain10CreatedEmptyIsNamedWithTheWayOut) {
  RunFolder folder;
  run_main10(folder);
  // Without VoigtFtn.txt, main10 creates it empty and stops with status 1. The plot then refuses,
  // naming the empty file and both ways out.
  remove_file(folder, "VoigtFtn.txt");
  ASSERT_EQ(folder.run().exit_status, 1);
  ASSERT_EQ(folder.read("VoigtFtn.txt"), "");
  const RunResult r = plot(folder);
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.errors,
            "main10-plot: VoigtFtn.txt: the file is empty: main10 creates a missing input file empty and then "
            "stops; put the run's own file here, or write a starting folder with main10-import SPECTRUM --init\n");
  EXPECT_FALSE(folder.exists("figure.png"));
}

// The checks of the model the fit makes (records main10 applies otherwise than they read, the V
// quadrature against the exact Voigt profile) are warnings of the figure too. A flat observation
// of 301 samples, 1 A apart, with the uncertainty 0.01 on the model flux scale.
Inputs with_records(const std::string& records) {
  // The 301 samples at 6400, 6401, …, 6700 run from WREF1 to WREF2 and match IPW2; the records end
  // with the W record.
  Inputs in;
  in.voigt = "1\r\n0.01 20.0\r\n";
  in.fsm = testing::FsmHeader{.title = "model checks", .WREF1 = "6400.0", .WREF2 = "6700.0", .IPW2 = "301"}.text() +
           records + "W /\r\n";
  in.qdqd = "2.0\r\n1.0\r\n";
  in.spectrum = "301 0 0\r\n";
  for (int i = 0; i < 301; ++i) in.spectrum += std::to_string(6400 + i) + ".0 1.0 0.01\r\n";
  return in;
}

TEST(ModelWarnings, WhatTheFitWouldWarnOfTheFigureWarnsOfToo) {
  struct Case {
    const char* records;
    std::vector<std::string> warnings;  // the start of each warning line after "main10-plot: warning: "
  };
  // The first case holds two absorptions and gives no warning. The same numbers give a warning
  // under shape V and none under shape F, so here the quadrature warning follows the shape.
  const std::vector<Case> cases{
      {"A G x 1.0 0.0 0.3 0.0 0.0 0.0 x 6600.0 0.0 0.0\r\n"
       "A V x 1.0 0.1 0.3 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n",
       {}},
      {"a G x 1.0 0.0 0.3 0.0 0.0 0.0 x 6600.0 0.0 0.0\r\n", {"record 1: kind 'a' is not an absorption"}},
      {"A V x 1.0 9.1 3.0 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n",
       {"record 1: the quadrature of the shape V departs from the exact Voigt profile"}},
      {"A F x 1.0 9.1 3.0 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n", {}},
  };
  for (const Case& c : cases) {
    RunFolder folder;
    run_main10(folder, with_records(c.records));
    const RunResult r = plot(folder);
    EXPECT_EQ(r.exit_status, 0) << r.errors;
    std::vector<std::string> warnings;
    const std::string prefix = "main10-plot: warning: ";
    // Each prefix found starts one warning, whose text runs to the next newline; at moves past the
    // prefix so the search goes on to the next.
    for (std::size_t at = 0; (at = r.errors.find(prefix, at)) != std::string::npos; at += prefix.size()) {
      warnings.push_back(r.errors.substr(at + prefix.size(), r.errors.find('\n', at) - at - prefix.size()));
    }
    ASSERT_EQ(warnings.size(), c.warnings.size()) << c.records << r.errors;
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      // Only the start of each warning is fixed, and the warnings must come in the order listed.
      EXPECT_EQ(warnings[i].rfind(c.warnings[i], 0), 0u) << warnings[i];
    }
    // Warnings do not stop the figure from being written.
    EXPECT_NE(r.errors.find("main10-plot: wrote figure.png (301 samples)\n"), std::string::npos) << r.errors;
  }
}

// An emission of TAU 40 sets the half-depth level 0.0173, at which the Newton steps of a Voigt
// of damping 5 oscillate (tests/run/profile_components_tests.cpp): main10 reports it and goes on.
Inputs with_oscillating_voigt() {
  Inputs in = plot_fixture();
  in.voigt = "1\r\n0.0 10.0\r\n";
  in.fsm = testing::FsmHeader{.title = "plot fixture"}.text() +
           "E G x 1.0 0.0 40.0 0.0 0.0 0.0 x 6563.0 0.0 0.0\r\n"
           "S V x 0.5 5.0 1.0 0.0 0.0 0.0 x 6563.0 0.0 0.0\r\n";
  return in;
}

TEST(StaleResults, ASolversReportIsAWarningUnlessTheRunStoppedAfterIt) {
  RunFolder folder;
  run_main10(folder, with_oscillating_voigt());
  // The report exists although main10 ended with status 0. Being older than the results, it only
  // gives a warning.
  ASSERT_TRUE(folder.exists("ERROR.TXT"));
  const std::string report =
      "ERROR.TXT: Trable on calculating full half width of Voigt, NEWTON-RAPHSON method NO converge after 15 "
      "iterations";
  const RunResult r = plot(folder);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.errors, "main10-plot: warning: " + report +
                          " (a half-width solver's report; main10's run went on and its model does not depend on "
                          "it)\nmain10-plot: wrote figure.png (81 samples)\n");
  // Newer than the results: a run that stopped after the report, before its results.
  make_newer(folder, "ERROR.TXT", "RDF.txt");
  const RunResult stopped = plot(folder, {"--output", "second.png"});
  // Once ERROR.TXT is newer than the results, the plot refuses with status 2 and writes no
  // picture.
  EXPECT_EQ(stopped.exit_status, 2);
  EXPECT_EQ(stopped.errors,
            "main10-plot: ERROR.TXT is newer than main10's results: main10's last run stopped before writing them "
            "(see what it showed on standard error); run it again\n");
  EXPECT_FALSE(folder.exists("second.png"));
}

// The fixture's samples with the uncertainty 3.0 as a third value of each, and notes.
Inputs with_uncertainties(int samples) {
  Inputs in = plot_fixture(samples);
  // The notes follow the count and its two zeros on the first line.
  std::string spectrum = std::to_string(samples) + " 0 0  OBJECT=plot fixture star; BUNIT=counts\r\n";
  std::size_t at = in.spectrum.find('\n') + 1;
  // Each sample line keeps its text up to the CR and gains " 3.0" and a CR LF; at = end + 2 moves
  // past the old CR LF to the next line.
  while (at < in.spectrum.size()) {
    const std::size_t end = in.spectrum.find('\r', at);
    spectrum += in.spectrum.substr(at, end - at) + " 3.0\r\n";
    at = end + 2;
  }
  in.spectrum = spectrum;
  return in;
}

// In an SVG picture: the number of line pieces ("M" of a path's data) stroked in the colour,
// and the number of shapes filled with it, as cairo writes them ("rgb(45%,45%,45%)").
struct ColourUse {
  std::size_t stroked_pieces = 0, filled_shapes = 0;
};

ColourUse colour_use(const std::string& svg, const std::string& colour) {
  ColourUse use;
  // Each <path element is read up to its first '>'. A fill in the colour counts one shape. For a
  // stroke in the colour, every 'M' from the d attribute on counts one piece, so d="M 0 0 L 1 1 M
  // 2 2 L 3 3" gives 2.
  for (std::size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) {
    const std::string path = svg.substr(at, svg.find('>', at) - at);
    if (path.find("fill:" + colour) != std::string::npos) ++use.filled_shapes;
    if (path.find("stroke:" + colour) == std::string::npos) continue;
    const std::size_t d = path.find(" d=\"");
    if (d != std::string::npos) use.stroked_pieces += std::count(path.begin() + long(d), path.end(), 'M');
  }
  return use;
}

const std::string bar_grey = "rgb(45%,45%,45%)";
const std::string band_grey = "rgb(80%,80%,80%)";

TEST(Uncertainties, FewSamplesGetErrorBarsManyABand) {
  // The test expects error bars below 100 samples and a band above; 81 and 120 lie on either side.
  for (const int samples : {81, 120}) {
    SCOPED_TRACE(samples);
    RunFolder plain, with_sigma;
    run_main10(plain, plot_fixture(samples));
    run_main10(with_sigma, with_uncertainties(samples));
    for (const RunFolder* f : {&plain, &with_sigma}) {
      const RunResult r = plot(*f, {"--output", "figure.svg"});
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(r.errors, "main10-plot: wrote figure.svg (" + std::to_string(samples) + " samples)\n");
    }
    const std::string without = plain.read("figure.svg").value_or("");
    const std::string with = with_sigma.read("figure.svg").value_or("");
    EXPECT_EQ(colour_use(without, bar_grey).stroked_pieces, 0u);
    EXPECT_EQ(colour_use(without, band_grey).filled_shapes, 0u);
    // With bars, 3 * (81 + 1) = 246 stroked pieces: three per sample plus the legend's three.
    if (samples < 100) {
      // A bar and its two end strokes for every sample, and the legend's sample of one.
      EXPECT_EQ(colour_use(with, bar_grey).stroked_pieces, 3u * (81 + 1));
      // The residual panel's band of one sigma.
      EXPECT_EQ(colour_use(with, band_grey).filled_shapes, 1u);
    } else {
      EXPECT_EQ(colour_use(with, bar_grey).stroked_pieces, 0u);
      // The band around the observation, the legend's box and the residual panel's band.
      EXPECT_EQ(colour_use(with, band_grey).filled_shapes, 3u);
    }
  }
}

TEST(PlotCommand, HelpShowsTheUsageAndTouchesNothing) {
  RunFolder folder;
  // Runs in an empty folder without main10; the usage goes to standard output and no file is
  // written.
  const RunResult r = plot(folder, {"--help"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.console.rfind("Usage: main10-plot [--output FILE] [--window W1:W2] [--scale observed|model]\n", 0), 0u);
  EXPECT_EQ(r.errors, "");
  EXPECT_TRUE(folder.files().empty());
}

}  // namespace
}  // namespace kest::testing

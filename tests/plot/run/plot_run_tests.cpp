// Whole runs of main10-plot: the real main10 makes the result files of a small fixture in a
// fresh temporary folder, then the real main10-plot draws them or refuses bad input.
#include <gtest/gtest.h>

#include <png.h>

#include <cctype>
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

RunResult plot(const RunFolder& folder, const std::vector<std::string>& arguments = {}) {
  return folder.run(arguments, MAIN10_PLOT_PATH);
}

// A folder holding the fixture's inputs and the result files of main10's run on them.
void run_main10(const RunFolder& folder, const Inputs& inputs = plot_fixture()) {
  inputs.write_to(folder);
  ASSERT_EQ(folder.run().exit_status, 0);
}

struct PixelSize {
  std::uint32_t width = 0, height = 0;
};

// The size recorded in a png's IHDR chunk: after the 8-byte signature, the chunk's length and
// type (8 bytes), the width and height as big-endian 32-bit numbers.
PixelSize ihdr_size(const std::string& png) {
  if (png.size() < 24 || png.compare(12, 4, "IHDR") != 0) return {};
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
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  PixelCensus c;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return c;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return c;
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
    const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
    ++c.total;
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
  const std::map<std::string, std::string> before = folder.files();
  const RunResult r = plot(folder);
  EXPECT_EQ(r.exit_status, 0);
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
  ASSERT_EQ(c.total, 1200u * 800u);
  // Mostly white background, with black axes, text and observation, a red model and a blue
  // continuum drawn on it.
  EXPECT_GT(c.light, c.total / 2);
  EXPECT_GT(c.dark, c.total / 200);
  EXPECT_GT(c.red, 500u);
  EXPECT_GT(c.blue, 200u);
}

TEST(PlotCommand, TheModelScaleAndAWindowDrawTheirSamples) {
  RunFolder folder;
  run_main10(folder);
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
  EXPECT_EQ(census(folder.read("none.png").value_or("")).green, 0u);
  ASSERT_EQ(plot(folder, {"--window", "6530:6560", "--output", "one.png"}).exit_status, 0);
  EXPECT_GT(census(folder.read("one.png").value_or("")).green, 20u);
}

struct FormatCase {
  std::string output;
  std::string signature;  // bytes the file starts with, or holds near its start
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.output; }

class PictureFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PictureFormats, TheExtensionChoosesTheFormat) {
  RunFolder folder;
  run_main10(folder);
  fs::create_directory(folder.path() / "pictures");
  const std::string output = "pictures/" + GetParam().output;
  const RunResult r = plot(folder, {"--output", output});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.errors, "main10-plot: wrote " + output + " (81 samples)\n");
  const std::string bytes = folder.read(output).value_or("");
  EXPECT_NE(bytes.substr(0, 256).find(GetParam().signature), std::string::npos) << bytes.substr(0, 64);
  // The picture only: no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "pictures"), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    PngPdfSvg, PictureFormats,
    ::testing::Values(FormatCase{"fit.png", "\x89PNG\r\n\x1a\n"}, FormatCase{"fit.pdf", "%PDF-"},
                      FormatCase{"fit.svg", "<svg"}, FormatCase{"FIT.PDF", "%PDF-"}),
    [](const auto& info) {
      std::string name;
      for (char ch : info.param.output) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// A bad input: what is done to the run folder after main10's run, the arguments, and two parts
// of the one-line error: the file or argument it names and the problem.
struct BadInputCase {
  std::string name;
  std::function<void(const RunFolder&)> damage;
  std::vector<std::string> arguments;
  std::string names;
  std::string problem;
};

void remove_file(const RunFolder& f, const std::string& name) { fs::remove(f.path() / name); }

// The file's first lines only.
std::string first_lines(const std::string& text, int lines) {
  std::size_t at = 0;
  for (int i = 0; i < lines; ++i) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

// The file with one line replaced (lines counted from 1).
std::string with_line(const std::string& text, int line, const std::string& replacement) {
  const std::size_t start = line == 1 ? 0 : first_lines(text, line - 1).size();
  return text.substr(0, start) + replacement + text.substr(text.find('\n', start));
}

std::vector<BadInputCase> bad_inputs() {
  auto edit = [](const std::string& file, std::function<std::string(const std::string&)> change) {
    return [file, change](const RunFolder& f) { f.write(file, change(f.read(file).value_or(""))); };
  };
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
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(r.errors.rfind("main10-plot: " + c.names + c.problem, 0), 0u) << r.errors;
  EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
  EXPECT_EQ(folder.files(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(bad_inputs()),
                         [](const auto& info) { return info.param.name; });

TEST(PlotCommand, AnErrorLeavesAnOlderPictureAsItWas) {
  RunFolder folder;
  run_main10(folder);
  folder.write("figure.png", "the picture of an earlier run");
  remove_file(folder, "continum.txt");
  EXPECT_EQ(plot(folder).exit_status, 2);
  EXPECT_EQ(folder.read("figure.png"), "the picture of an earlier run");
}

TEST(PlotCommand, APictureThatCannotBePutInPlaceIsAFailureAndLeavesNoFile) {
  RunFolder folder;
  run_main10(folder);
  fs::create_directory(folder.path() / "figure.png");
  const std::map<std::string, std::string> before = folder.files();
  const RunResult r = plot(folder);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.errors.rfind("main10-plot: figure.png: cannot put the picture in place: ", 0), 0u) << r.errors;
  EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
  EXPECT_EQ(folder.files(), before);
}

TEST(PlotCommand, HelpShowsTheUsageAndTouchesNothing) {
  RunFolder folder;
  const RunResult r = plot(folder, {"--help"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.console.rfind("Usage: main10-plot [--output FILE] [--window W1:W2] [--scale observed|model]\n", 0), 0u);
  EXPECT_EQ(r.errors, "");
  EXPECT_TRUE(folder.files().empty());
}

}  // namespace
}  // namespace kest::testing

// Whole runs of the real main10-import in fresh temporary folders: the files it writes, its
// standard error and exit status; and the real main10 run on what it wrote.
#include <gtest/gtest.h>

#include <charconv>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "import/fits_fixture.hpp"
#include "support/whole_run.hpp"

namespace kest::testing {
namespace {

// The macros name the program run as main10-import and the folder of shipped test data.
const std::string IMPORT = IMPORT_PATH;
const std::string DATA = KEST_TEST_DATA;
// How main10's console output ends on a normal finish, with CRLF line ends. The console is
// compared as a whole, so any other output fails the test.
const std::string MAIN10_CLEAN_END = "          0\r\nStop - Program terminated.\r\n\r\n";

std::string fits(const std::string& name) { return DATA + "/fits/" + name; }

// Splits at '\n'. A final newline adds no empty line, and a '\r' stays in its line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits at any whitespace, so runs of spaces count as one separator.
std::vector<std::string> fields_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

// Text that does not parse gives 0.0, because from_chars leaves v unchanged on failure.
double number(const std::string& text) {
  double v = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// FDftn.txt against a two-column text spectrum written from the same data: the same count with
// the notes expected, the same flux texts, and wavelengths that main10 reads (single precision)
// within the 4-decimal rounding of the text plus half the spacing of single-precision numbers
// there.
void expect_same_spectrum(const std::string& written, const std::string& reference, const std::string& notes) {
  const std::vector<std::string> ours = lines_of(written), theirs = lines_of(reference);
  // FDftn.txt has one extra line, the header record in front of the samples.
  ASSERT_EQ(ours.size(), theirs.size() + 1);
  // The header holds the sample count, "0 0", two spaces and then the notes.
  EXPECT_EQ(ours[0], std::to_string(theirs.size()) + " 0 0  " + notes);
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    const std::vector<std::string> a = fields_of(ours[i + 1]), b = fields_of(theirs[i]);
    ASSERT_EQ(a.size(), 2u) << ours[i + 1];
    const double w = number(b[0]);
    // A float has a 24-bit significand, so near w the floats are 2^(ilogb(w) - 23) apart, and half
    // of that is 2^(ilogb(w) - 24). At 6500, ilogb is 12 and the half spacing is 2^-12, about
    // 0.000244.
    const double half_float_spacing = std::ldexp(1.0, std::ilogb(w) - 24);
    // Narrowing to float reproduces the value main10 reads in single precision.
    ASSERT_NEAR(static_cast<float>(number(a[0])), w, 0.5e-4 + half_float_spacing) << "sample " << i + 1;
    // Flux texts must match character for character, since both sides write the shortest text of
    // the same float.
    ASSERT_EQ(a[1], b[1]) << "sample " << i + 1;
  }
}

// Reads the whole file as bytes. A missing file gives an empty string and fails the comparisons
// that follow.
std::string reference_spectrum(const std::string& name) {
  std::ifstream in(DATA + "/spectra/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ImportRun, WholeFitsFilesGiveTheTextSpectraWrittenFromThem) {
  const struct {
    const char* fits;
    const char* text;
    const char* convention;
    const char* notes;  // OBJECT of each header; no BUNIT, no word on air or vacuum
  } cases[] = {
      {"astartemp.fits", "fast_hd116608_A1V_norm_3700-7300A.txt", "log-linear by DC-FLAG = 1 (CRVAL1/CDELT1)",
       "OBJECT=HD 116608 A1    V; SOURCE=astartemp.fits"},
      {"sx1.fits", "sun_daysky_cfa_echelle_5163-5210A.txt", "log-linear by DC-FLAG = 1 (CRVAL1/CDELT1)",
       "OBJECT=sx1; SOURCE=sx1.fits"},
      {"A1.fits", "fast_hd065900_A1_3500-5352A.txt", "linear by CRVAL1/CD1_1", "OBJECT=A1; SOURCE=A1.fits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fits);
    RunFolder folder;
    // Only the file is given, so only FDftn.txt is written, into the fresh folder.
    const RunResult r = folder.run({fits(c.fits)}, IMPORT);
    EXPECT_EQ(r.exit_status, 0);
    // On success the program writes nothing to standard output. Its report goes to standard error.
    EXPECT_EQ(r.console, "");
    const std::string reference = reference_spectrum(c.text);
    // The reference has one line per sample and no header, so its line count is the sample count.
    const std::string count = std::to_string(lines_of(reference).size());
    EXPECT_EQ(r.errors, "main10-import: " + fits(c.fits) + ": wavelengths " + c.convention + "\n" +
                            "main10-import: wrote " + count + " samples to FDftn.txt (" + count +
                            " read, none left out); no vacuum-to-air conversion\n");
    EXPECT_EQ(folder.files().size(), 1u);
    expect_same_spectrum(folder.read("FDftn.txt").value_or(""), reference, c.notes);
  }
}

// The starting run folder around the H-alpha region of HD 116608, the region and file of the
// shipped example, so that its FDftn.txt (written to 4 decimals by others) is the reference.
TEST(ImportRun, StartingFolderRunsInMain10AtOnce) {
  RunFolder folder;
  // The window keeps 157 of the 4096 samples, and 4096 - 157 = 3939 lie outside it, as the message
  // says.
  const RunResult r = folder.run({fits("astartemp.fits"), "--window", "6480:6650", "--init"}, IMPORT);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.errors,
            "main10-import: " + fits("astartemp.fits") + ": wavelengths log-linear by DC-FLAG = 1 (CRVAL1/CDELT1)\n"
            "main10-import: wrote 157 samples to FDftn.txt (4096 read, 3939 outside the window, none left out); "
            "no vacuum-to-air conversion\n"
            "main10-import: wrote fsm.txt, qdqd.txt and VoigtFtn.txt: model flux 1 is 1.0055368, the "
            "sigma-clipped median of the fluxes\n");
  std::ifstream example(std::string(KEST_EXAMPLES) + "/halpha/FDftn.txt", std::ios::binary);
  const std::string example_samples = std::string(std::istreambuf_iterator<char>(example), {});
  // The example's first line, its count record, is skipped so its samples line up with those of
  // the reference.
  expect_same_spectrum(folder.read("FDftn.txt").value_or(""), example_samples.substr(example_samples.find('\n') + 1),
                       "OBJECT=HD 116608 A1    V; SOURCE=astartemp.fits");
  // The reference wavelengths are the first and last written samples, at pixels 1 and 157. Model
  // flux 1 sits at flux pixel 101 and model flux 0 at pixel 1.
  EXPECT_EQ(folder.read("fsm.txt"),
            "HD 116608 A1    V from astartemp.fits\n"
            "1                             (no effect)\n"
            "0                             disc mode: 0 = no disc line\n"
            "6480.038 6649.979             reference wavelengths: the first and the last sample\n"
            "1 157                         their pixels: sample numbers\n"
            "1.0 101                       model flux 1 (the continuum level of qdqd.txt) at flux pixel 101\n"
            "0.0 1 1.0 0.0 0.0 0.0         model flux 0 at flux pixel 1; continuum C0 C1 C2 C3: flat at 1\n"
            "W G x 1.0 0.0 0.0 0.0 0.0 0.0 x 6565 0.0 0.0  end of the component list\n"
            "\n"
            "# Nothing below the end record W is read. Put components above it, one record of 13\n"
            "# fields each, applied in file order (wavelengths in the unit of FDftn.txt, Angstrom):\n"
            "#   kind    A absorption, E emission, I ignored, W end of the list\n"
            "#   shape   G Gauss, L Lorentz, V Voigt, R rotation, M rotation-broadened Gauss\n"
            "#   code3   one character, no effect\n"
            "#   width   G, L, V: Gaussian sigma; R, M: rotation velocity in km/s\n"
            "#   width2  V: damping ratio a; M: Gaussian sigma; otherwise no effect\n"
            "#   tau     optical depth at the line centre\n"
            "#   ampl    emission: the flux added where the line is optically thick\n"
            "#   ampl0   emission with tau 0: the flux added at the line centre\n"
            "#   shift   shift of the line centre from wave0\n"
            "#   code4   one character, no effect\n"
            "#   wave0   rest wavelength\n"
            "#   extra1 extra2   two numbers, no effect\n"
            "# Example: a Gauss absorption of sigma 1.5 and central optical depth 0.5 at 6565:\n"
            "# A G x 1.5 0.0 0.5 0.0 0.0 0.0 x 6565 0.0 0.0\n");
  EXPECT_EQ(folder.read("qdqd.txt"),
            "1.0055368                     observed value of model flux 1: the sigma-clipped median of the fluxes\n"
            "0.0                           observed value of model flux 0\n");
  EXPECT_EQ(folder.read("VoigtFtn.txt"),
            "1                             (no effect)\n"
            "0.0 10.0                      Voigt damping ratio a: below 0.0 a V line is a Gauss, above 10.0 a Lorentz\n");

  // run() with no arguments runs main10 in the folder on the files just written.
  const RunResult run = folder.run();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.console, MAIN10_CLEAN_END);
  EXPECT_EQ(run.errors, "");
  // RDF1.txt: wavelength, model, observation on the model flux scale, difference. The first and
  // last 10 samples (6480 to 6490 and 6640 to 6650 A) are continuum, within 1 % of 1.
  const std::vector<std::string> rdf1 = lines_of(run.exit_status == 0 ? folder.read("RDF1.txt").value_or("") : "");
  // 158 lines: one header line and then 157 sample records.
  ASSERT_EQ(rdf1.size(), 158u);
  for (std::size_t i = 1; i <= 157; ++i) {
    // Only samples 1 to 10 and 148 to 157 are checked.
    if (i > 10 && i < 148) continue;
    const std::vector<std::string> f = fields_of(rdf1[i]);
    ASSERT_EQ(f.size(), 4u);
    // The model is exactly the flat continuum at 1 at these samples.
    EXPECT_EQ(f[1], "1.000000");
    EXPECT_NEAR(number(f[2]), 1.0, 0.01) << rdf1[i];
  }
  // Flux pixels of RDF2.txt: the continuum at 101, zero at 1, so H-alpha's core, 0.593 in the
  // file over a level of 1.0055, lies at pixel 60.
  const std::vector<std::string> rdf2 = lines_of(folder.read("RDF2.txt").value_or(""));
  ASSERT_EQ(rdf2.size(), 158u);
  EXPECT_EQ(fields_of(rdf2[1]), (std::vector<std::string>{"1", "101", "101"}));
  double deepest = 101.0;
  // Starts at 101, the continuum's pixel, and keeps the smallest flux pixel seen. With 0 at pixel
  // 1 and 1.0055 at pixel 101, a flux f lies at pixel 1 + 100·f/1.0055. For 0.593 that gives 1 +
  // 58.97, about 60.
  for (std::size_t i = 1; i <= 157; ++i) deepest = std::min(deepest, number(fields_of(rdf2[i])[2]));
  EXPECT_EQ(deepest, 60.0);
}

TEST(ImportRun, SdssSpectrumWithErrorRowConvertedToAir) {
  RunFolder folder;
  const RunResult r = folder.run({fits("sdssAstar.fits"), "--air", "--window", "6500:6620", "--init"}, IMPORT);
  EXPECT_EQ(r.exit_status, 0);
  const std::vector<std::string> messages = lines_of(r.errors);
  // Three lines: the origin and convention, the count written, and the starting files.
  ASSERT_EQ(messages.size(), 3u) << r.errors;
  EXPECT_EQ(messages[0], "main10-import: " + fits("sdssAstar.fits") +
                             ": row 1 of 4 (ARRAY1 = 'SPECTRUM'), uncertainties from row 3 (ARRAY3 = 'ERROR'); "
                             "wavelengths log-linear by COEFF0/COEFF1 (SDSS); keywords that disagree, not followed: "
                             "WAT1_001 says wtype=linear");
  EXPECT_EQ(messages[1].substr(messages[1].find(';')),
            "; vacuum wavelengths converted to air (Morton 2000)");
  // Pixels 3587 .. 3665 lie in the window in air: log10 of 6500 and 6620 A in vacuum, less
  // 3.583, over 1e-4, with air about 1.8 A below vacuum there.
  const std::vector<std::string> samples = lines_of(folder.read("FDftn.txt").value_or(""));
  ASSERT_GT(samples.size(), 2u);
  // The count is the first field of the header record.
  const std::size_t count = static_cast<std::size_t>(number(fields_of(samples[0])[0]));
  EXPECT_EQ(samples.size(), count + 1);
  EXPECT_EQ(messages[1].rfind("main10-import: wrote " + std::to_string(count) + " samples to FDftn.txt (3815 read, ", 0), 0u);
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const std::vector<std::string> f = fields_of(samples[i]);
    // Three fields per record, because the error row supplies an uncertainty for each sample.
    ASSERT_EQ(f.size(), 3u) << samples[i];
    EXPECT_GE(number(f[0]), 6500.0);
    EXPECT_LE(number(f[0]), 6620.0);
    // Every uncertainty written is positive.
    EXPECT_GT(number(f[2]), 0.0);
  }
  const RunResult run = folder.run();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.console, MAIN10_CLEAN_END);
}

// The observed continuum of a finished run: continum.txt (model flux, one record a sample after
// the count) times model flux 1 of qdqd.txt (FREF1 = 1, FREF2 = 0, QREF2 = 0 in a starting folder).
std::vector<double> observed_continuum(const RunFolder& folder) {
  const std::vector<std::string> records = lines_of(folder.read("continum.txt").value_or(""));
  // Model flux 1 is the first number on the first line of qdqd.txt.
  const double level = number(fields_of(lines_of(folder.read("qdqd.txt").value_or("")).at(0)).at(0));
  std::vector<double> continuum;
  // Starts at 1 to skip the count record, then scales each model-flux value by the level to give
  // observed flux.
  for (std::size_t i = 1; i < records.size(); ++i) continuum.push_back(level * number(fields_of(records[i]).at(0)));
  return continuum;
}

struct Samples {
  std::vector<double> wavelengths, fluxes;
};

// Skips the header record and takes the first two fields of each sample. The at() calls throw on a
// record that is too short.
Samples samples_of(const std::string& fdftn) {
  Samples s;
  const std::vector<std::string> lines = lines_of(fdftn);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = fields_of(lines[i]);
    s.wavelengths.push_back(number(f.at(0)));
    s.fluxes.push_back(number(f.at(1)));
  }
  return s;
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // Sorts a copy of the values. An even count averages the two middle values, so {1, 3, 2, 4}
  // gives (2 + 3) / 2 = 2.5. The only caller asserts at least 9 values first.
  return v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

TEST(ImportRun, FittedContinuumFollowsTheSlopeOfTheSdssStar) {
  // From 6500 to 6700 A the SDSS A star falls from about 94.5 to 86 (1e-17 erg/cm2/s/A) outside
  // H-alpha. At both ends, in 6500:6520 and 6686:6700 (13 and 9 samples of noise 1.07, so a
  // median good to about 0.4), main10's continuum must lie within 1.0 of the spectrum's median.
  // The flat continuum of an import without --continuum misses the blue end by more than 5.
  const std::pair<double, double> ends[] = {{6500.0, 6520.0}, {6686.0, 6700.0}};
  const std::vector<std::string> common = {fits("sdssAstar.fits"), "--air", "--window", "6500:6700", "--init"};
  const struct {
    const char* what;
    std::vector<std::string> continuum;
    // In the flat case, within is 1e9, which puts no bound on each end, while beyond requires some
    // end to miss by more than 5. In the fitted case, beyond is 0, so any positive miss passes.
    double within, beyond;  // the continuum at each end lies within `within` of the median, or at
                            // some end beyond `beyond`
  } cases[] = {
      {"fitted in windows", {"--continuum", "6500:6522,6600:6665,6690:6700"}, 1.0, 0.0},
      {"flat", {}, 1e9, 5.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunFolder folder;
    std::vector<std::string> arguments = common;
    // The continuum arguments follow the common ones. The flat case adds none.
    arguments.insert(arguments.end(), c.continuum.begin(), c.continuum.end());
    const RunResult r = folder.run(arguments, IMPORT);
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    const RunResult run = folder.run();
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.console, MAIN10_CLEAN_END);
    const Samples s = samples_of(folder.read("FDftn.txt").value_or(""));
    const std::vector<double> continuum = observed_continuum(folder);
    // continum.txt must hold one value per sample of FDftn.txt.
    ASSERT_EQ(continuum.size(), s.wavelengths.size());
    double worst = 0.0;
    for (const auto& [low, high] : ends) {
      std::vector<double> fluxes;
      double continuum_sum = 0.0;
      for (std::size_t i = 0; i < s.wavelengths.size(); ++i) {
        // The end windows include their bounds.
        if (s.wavelengths[i] < low || s.wavelengths[i] > high) continue;
        fluxes.push_back(s.fluxes[i]);
        continuum_sum += continuum[i];
      }
      ASSERT_GE(fluxes.size(), 9u);
      // The continuum's mean over the window is compared with the median of the fluxes in the same
      // window.
      const double miss = std::fabs(continuum_sum / static_cast<double>(fluxes.size()) - median_of(fluxes));
      EXPECT_LT(miss, c.within) << low << ":" << high;
      worst = std::max(worst, miss);
    }
    EXPECT_GT(worst, c.beyond);
  }
}

TEST(ImportRun, FitIsReportedOnStandardError) {
  RunFolder folder;
  const RunResult r = folder.run({fits("sdssAstar.fits"), "--air", "--window", "6500:6700", "--init", "--continuum",
                                  "6500:6522,6600:6665,6690:6700"},
                                 IMPORT);
  ASSERT_EQ(r.exit_status, 0);
  const std::vector<std::string> messages = lines_of(r.errors);
  // Four lines: the origin and convention, the count written, the fit, and the starting files.
  ASSERT_EQ(messages.size(), 4u) << r.errors;
  // The fit's line: what was fitted, exactly; then the continuum in the middle, its slope and the
  // residual rms, against the spectrum by eye: about 90 at 6600 A, falling by 0.045 per A, with
  // a scatter below the SDSS noise of 1.07 there.
  const std::string fitted = "main10-import: continuum of degree 1 fitted to 64 samples in 6500:6522,6600:6665,"
                             "6690:6700, weighted by their uncertainties: ";
  const std::string middle = " at 6599.7683 A, the middle of the spectrum; slope ";
  const std::string per_angstrom = " per A; residual rms ";
  const std::string& line = messages[2];
  // The fixed texts around the three numbers let the level, slope and residual rms be cut out as
  // substrings.
  const std::size_t middle_at = line.find(middle), per_angstrom_at = line.find(per_angstrom);
  ASSERT_EQ(line.substr(0, fitted.size()), fitted) << line;
  ASSERT_NE(middle_at, std::string::npos) << line;
  ASSERT_NE(per_angstrom_at, std::string::npos) << line;
  const std::string level = line.substr(fitted.size(), middle_at - fitted.size());
  const std::string slope = line.substr(middle_at + middle.size(), per_angstrom_at - middle_at - middle.size());
  const std::string rms = line.substr(per_angstrom_at + per_angstrom.size());
  EXPECT_NEAR(number(level), 90.2, 0.1);
  EXPECT_NEAR(number(slope), -0.045, 0.002);
  EXPECT_GT(number(rms), 0.5);
  EXPECT_LT(number(rms), 1.07);
  // The level text must match exactly, so both messages print the same number.
  EXPECT_EQ(messages[3], "main10-import: wrote fsm.txt, qdqd.txt and VoigtFtn.txt: model flux 1 is " + level +
                             ", the fitted continuum at the middle of the spectrum");
}

TEST(ImportRun, Main10ReadsTheSpectrumWithNotesAsWithout) {
  // The same starting folder twice, once with FDftn.txt's first record cut to its three values:
  // main10 writes the same bytes to every result file and to its console.
  RunFolder with_notes, without_notes;
  const RunResult r = with_notes.run(
      {fits("sdssAstar.fits"), "--air", "--window", "6500:6700", "--init", "--continuum", "auto"}, IMPORT);
  ASSERT_EQ(r.exit_status, 0);
  // Copies every file except FDftn.txt unchanged into the second folder.
  for (const auto& [name, bytes] : with_notes.files()) {
    if (name != "FDftn.txt") {
      without_notes.write(name, bytes);
      continue;
    }
    const std::size_t first_end = bytes.find('\n');
    ASSERT_EQ(bytes.substr(0, first_end),
              "131 0 0  OBJECT=sdssAstar; BUNIT=1.0E-17 erg/cm/s/Ang; WAVELENGTHS=air; SOURCE=sdssAstar.fits");
    // Keeps the three values of the first record and everything from its newline on.
    without_notes.write(name, "131 0 0" + bytes.substr(first_end));
  }
  const RunResult a = with_notes.run(), b = without_notes.run();
  EXPECT_EQ(a.exit_status, 0);
  EXPECT_EQ(a.exit_status, b.exit_status);
  EXPECT_EQ(a.console, b.console);
  EXPECT_EQ(a.errors, b.errors);
  std::map<std::string, std::string> results_a = with_notes.files(), results_b = without_notes.files();
  // FDftn.txt differs between the folders by design, so it is left out of the comparison.
  results_a.erase("FDftn.txt");
  results_b.erase("FDftn.txt");
  // 9 files: the three other inputs and six result files.
  EXPECT_EQ(results_a.size(), 9u);  // the three other inputs and six result files
  EXPECT_EQ(results_a, results_b);
}

TEST(ImportRun, EmissionTemplateOnZeroContinuumScalesByItsPeak) {
  RunFolder folder;
  const RunResult r = folder.run({fits("femtemp.fits"), "--window", "6540:6600", "--init"}, IMPORT);
  EXPECT_EQ(r.exit_status, 0);
  const std::vector<std::string> messages = lines_of(r.errors);
  ASSERT_EQ(messages.size(), 3u) << r.errors;
  // (6600 - 6540) / 0.25 = 240 steps, which gives 241 samples, and 20001 - 241 = 19760 lie outside
  // the window.
  EXPECT_EQ(messages[1], "main10-import: wrote 241 samples to FDftn.txt (20001 read, 19760 outside the window, "
                         "none left out); no vacuum-to-air conversion");  // 6540 to 6600 in steps of 0.25
  // The peak of H-alpha, pixel 14252 (6562.75 A) of the file, decoded by hand.
  EXPECT_EQ(messages[2], "main10-import: wrote fsm.txt, qdqd.txt and VoigtFtn.txt: model flux 1 is 699.74634, the "
                         "largest absolute flux, as the spectrum has no positive continuum level");
  const RunResult run = folder.run();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.console, MAIN10_CLEAN_END);
}

TEST(ImportRun, TextTableWithUncertaintiesAndSamplesLeftOut) {
  RunFolder folder;
  // The NaN flux and the zero uncertainty each drop one sample, leaving 3 of 5. The header line
  // starting with # is skipped.
  folder.write("spectrum.csv",
               "# wavelength, flux, sigma\n"
               "6500.0, 1.5, 0.1\n"
               "6500.5, nan, 0.1\n"
               "6501.0, 1.25, 0\n"
               "6501.5, 0.75, 0.125\n"
               "6502.0, 1.0000001, 1e-3\n");
  const RunResult r = folder.run({"spectrum.csv", "--columns", "1,2,3"}, IMPORT);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.errors,
            "main10-import: spectrum.csv: wavelengths from text column 1, fluxes from column 2, uncertainties from column 3\n"
            "main10-import: wrote 3 samples to FDftn.txt (5 read; left out 2: 1 with a flux that is not a finite "
            "number, 1 with a zero, negative or non-finite uncertainty); no vacuum-to-air conversion\n");
  // The wavelengths are written as their shortest text, so 6500.0 becomes 6500 and 1e-3 becomes
  // 0.001.
  EXPECT_EQ(folder.read("FDftn.txt"), "3 0 0  OBJECT=spectrum; SOURCE=spectrum.csv\n"
                                      "6500 1.5 0.1\n6501.5 0.75 0.125\n6502 1.0000001 0.001\n");
}

TEST(ImportRun, VacuumTextTableConvertedToAir) {
  RunFolder folder;
  // H-alpha and [N II] 6583 in vacuum (air 6562.80 and 6583.45), and a sample in the ultraviolet
  // where air wavelengths are not used.
  folder.write("lines.txt", "1500 1\n6564.61 2\n6585.27 3\n");
  const RunResult r = folder.run({"lines.txt", "--vacuum", "--air"}, IMPORT);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.errors,
            "main10-import: lines.txt: wavelengths from text column 1, fluxes from column 2\n"
            "main10-import: wrote 2 samples to FDftn.txt (3 read; left out 1: 1 below 2000 A in vacuum, where air "
            "wavelengths are not used); vacuum wavelengths converted to air (Morton 2000)\n");
  EXPECT_EQ(folder.read("FDftn.txt"), "2 0 0  OBJECT=lines; WAVELENGTHS=air; SOURCE=lines.txt\n6562.797 2\n6583.4517 3\n");

  // Without --vacuum the table is taken as air: --air changes nothing and says so.
  const RunResult unmarked = folder.run({"lines.txt", "--air", "--force"}, IMPORT);
  EXPECT_EQ(unmarked.exit_status, 0);
  EXPECT_EQ(lines_of(unmarked.errors)[1],
            "main10-import: wrote 3 samples to FDftn.txt (3 read, none left out); no conversion to air: the "
            "wavelengths are not marked as vacuum (--vacuum marks them)");
  EXPECT_EQ(folder.read("FDftn.txt"), "3 0 0  OBJECT=lines; SOURCE=lines.txt\n1500 1\n6564.61 2\n6585.27 3\n");
}

TEST(ImportRun, ReplacesOnlyWithForce) {
  RunFolder folder;
  folder.write("FDftn.txt", "the user's own\n");
  folder.write("spectrum.txt", "6500 1\n6501 2\n");
  const RunResult refused = folder.run({"spectrum.txt"}, IMPORT);
  // A refusal exits with status 2 and leaves the user's file as it was.
  EXPECT_EQ(refused.exit_status, 2);
  EXPECT_EQ(refused.errors, "main10-import: FDftn.txt: exists (--force replaces it)\n");
  EXPECT_EQ(folder.read("FDftn.txt"), "the user's own\n");

  const RunResult forced = folder.run({"spectrum.txt", "--force"}, IMPORT);
  EXPECT_EQ(forced.exit_status, 0);
  EXPECT_EQ(folder.read("FDftn.txt"), "2 0 0  OBJECT=spectrum; SOURCE=spectrum.txt\n6500 1\n6501 2\n");
  // Only spectrum.txt and FDftn.txt exist, so no temporary file is left.
  EXPECT_EQ(folder.files().size(), 2u);
}

TEST(ImportRun, InitRefusesWhenAnyStartingFileExists) {
  RunFolder folder;
  folder.write("fsm.txt", "my components\n");
  folder.write("spectrum.txt", "6500 1\n6501 2\n");
  const RunResult r = folder.run({"spectrum.txt", "--init", "--folder", "."}, IMPORT);
  EXPECT_EQ(r.exit_status, 2);
  // The path in the message is the folder joined with the file name, hence "./".
  EXPECT_EQ(r.errors, "main10-import: ./fsm.txt: exists (--force replaces it)\n");
  EXPECT_EQ(folder.files(), (std::map<std::string, std::string>{{"fsm.txt", "my components\n"},
                                                                {"spectrum.txt", "6500 1\n6501 2\n"}}));
}

TEST(ImportRun, WritesIntoAnotherFolderCreatedForIt) {
  RunFolder folder;
  folder.write("spectrum.txt", "6500 1\n6501 2\n");
  // The folders runs and runs/first do not exist yet and are created. The messages name the files
  // with that folder.
  const RunResult r = folder.run({"spectrum.txt", "--folder", "runs/first", "--init"}, IMPORT);
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_EQ(lines_of(r.errors)[1], "main10-import: wrote 2 samples to runs/first/FDftn.txt (2 read, none left out); "
                                   "no vacuum-to-air conversion");
  EXPECT_EQ(folder.read("runs/first/FDftn.txt"), "2 0 0  OBJECT=spectrum; SOURCE=spectrum.txt\n6500 1\n6501 2\n");
  EXPECT_TRUE(folder.exists("runs/first/VoigtFtn.txt"));
}

TEST(ImportRun, BadInputIsOneLineExitTwoNothingWritten) {
  // 10000 samples from 3000 Å at 0.25 end at 3000 + 9999 × 0.25 = 5499.75. The suggested bound
  // 5499.875 lies halfway to the next sample, 5500.
  const std::string too_long = std::string("main10-import: ") + fits("femtemp.fits") +
                               ": 20001 samples, but main10 takes at most 10000: keep a part with --window W1:W2, "
                               "for example --window 3000:5499.875 (the spectrum covers 3000 to 8000 A)\n";
  // Each case runs in a fresh folder. Comparing the folder before and after shows that a refusal
  // writes nothing. In the one-sample window case, 6499:6500.5 holds only the sample at 6500.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string errors;
  } cases[] = {
      {"missing file", {"missing.fits"}, "main10-import: missing.fits: cannot open: No such file or directory\n"},
      {"neither FITS nor text", {"program.bin"},
       "main10-import: program.bin: neither a FITS file nor a text table (it holds binary bytes)\n"},
      {"three axes", {"cube.fits"},
       "main10-import: cube.fits: the primary array has 3 axes; a spectrum has one, or two with one spectrum a row\n"},
      {"no wavelength axis", {"no_axis.fits"}, "main10-import: no_axis.fits: no wavelength axis: CRVAL1 (or W0) is missing\n"},
      {"row out of range", {fits("sdssAstar.fits"), "--row", "5"},
       "main10-import: " + fits("sdssAstar.fits") + ": row 5 is out of range: the array has 4 rows\n"},
      {"non-numeric text", {"words.txt"},
       "main10-import: words.txt: line 2, column 2: 'bright' is not a number (comment lines start with #)\n"},
      {"window without samples", {fits("astartemp.fits"), "--window", "8000:9000"},
       "main10-import: " + fits("astartemp.fits") +
           ": no sample lies in the window 8000:9000 (the spectrum covers 3700 to 7300 A)\n"},
      {"fewer than two samples", {"one.txt"}, "main10-import: one.txt: fewer than two usable samples (1 of 2)\n"},
      {"more than main10 takes", {fits("femtemp.fits")}, too_long},
      {"same first and last wavelength for --init", {"loop.txt", "--init"},
       "main10-import: loop.txt: the first and the last sample have the same wavelength; --init needs two to calibrate\n"},
      {"columns for a FITS file", {fits("sx1.fits"), "--columns", "1,2"},
       "main10-import: --columns is for text tables; " + fits("sx1.fits") + " is FITS (--help shows the usage)\n"},
      {"row for a text table", {"one.txt", "--row", "2"},
       "main10-import: --row and --error-row are for FITS files; one.txt is not FITS (--help shows the usage)\n"},
      {"unknown option", {"one.txt", "--verbose"}, "main10-import: unknown option --verbose (--help shows the usage)\n"},
      {"no spectrum", {}, "main10-import: no spectrum file given (--help shows the usage)\n"},
      {"continuum without --init", {"three.txt", "--continuum", "auto"},
       "main10-import: --continuum needs --init: the continuum goes into the starting fsm.txt (--help shows the "
       "usage)\n"},
      {"continuum degree outside 0 to 3", {"three.txt", "--init", "--continuum", "auto", "--continuum-degree", "4"},
       "main10-import: --continuum-degree needs 0, 1, 2 or 3, not '4' (--help shows the usage)\n"},
      {"continuum window outside the samples",
       {fits("astartemp.fits"), "--window", "6480:6650", "--init", "--continuum", "6480:6500,6660:6700"},
       "main10-import: --continuum 6480:6500,6660:6700: no sample lies in the window 6660:6700 (the samples written "
       "cover 6480.0381 to 6649.979 A)\n"},
      {"a slope from one sample", {"three.txt", "--init", "--continuum", "6499:6500.5"},
       "main10-import: --continuum 6499:6500.5: the windows hold 1 sample; a continuum of degree 1 needs samples at "
       "2 different wavelengths at least\n"},
      {"a cubic from three samples", {"three.txt", "--init", "--continuum", "auto", "--continuum-degree", "3"},
       "main10-import: --continuum auto: the spectrum has 3 samples; a continuum of degree 3 needs samples at 4 "
       "different wavelengths at least\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunFolder folder;
    // Ten bytes, including zero bytes, so the file reads as binary.
    folder.write("program.bin", std::string("\x7f" "ELF\x02\x01\x01\x00\x00\x00", 10));
    folder.write("words.txt", "6500 1.0\n6501 bright\n");
    // The second flux is NaN, which leaves one usable sample of two.
    folder.write("one.txt", "6500 1.0\n6501 nan\n");
    // The first and last samples both lie at 6500, so --init has no span to calibrate.
    folder.write("loop.txt", "6500 1.0\n6501 2.0\n6500 3.0\n");
    // Three samples: enough for degree 1 but not for the 4 a cubic needs.
    folder.write("three.txt", "6500 1.0\n6501 2.0\n6502 3.0\n");
    write_fits((folder.path() / "cube.fits").string(), {4, 3, 2}, std::vector<float>(24, 1.0f),
               {{"CRVAL1", "6500.0"}, {"CDELT1", "0.5"}});
    // No keywords at all, so CRVAL1 is missing.
    write_fits((folder.path() / "no_axis.fits").string(), {4}, {1, 2, 3, 4}, {});
    const std::map<std::string, std::string> before = folder.files();
    const RunResult r = folder.run(c.arguments, IMPORT);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(folder.files(), before);
  }
}

TEST(ImportRun, HelpShowsTheUsage) {
  RunFolder folder;
  const RunResult r = folder.run({"--help"}, IMPORT);
  EXPECT_EQ(r.exit_status, 0);
  // Help goes to standard output with exit status 0, and no file is written.
  EXPECT_EQ(r.console.rfind("Usage: main10-import SPECTRUM [--folder DIR]", 0), 0u);
  EXPECT_EQ(r.errors, "");
  EXPECT_TRUE(folder.files().empty());
}

}  // namespace
}  // namespace kest::testing

// main10-import run in process into a temporary folder, and what it wrote read back through the
// readers of a run folder (main10's own reading of every value): the notes of FDftn.txt and the
// title of fsm.txt for FITS and text spectra, and the continuum fitted to the SDSS A star around
// H-alpha against a weighted straight-line fit worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/import/import_command.hpp"
#include "engine/continuum.hpp"
#include "import/fits_fixture.hpp"
#include "inputs/input_files.hpp"
#include "support/temporary_folder.hpp"

namespace kest {
namespace {

using testing::TemporaryFolder;

std::string fits_file(const std::string& name) { return std::string(KEST_TEST_DATA) + "/fits/" + name; }

int import_into(const TemporaryFolder& folder, std::vector<std::string> arguments) {
  arguments.insert(arguments.end(), {"--folder", folder.path().string()});
  return import_command::run_import(arguments);
}

TEST(ImportedNotes, WrittenForFitsAndTextAndReadBackByTheReaders) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;  // a bare file name is one of the folder's
    SpectrumNotes notes;
    std::string title;
  } cases[] = {
      {"SDSS, converted to air", {fits_file("sdssAstar.fits"), "--window", "6500:6700", "--air"},
       {"sdssAstar", "1.0E-17 erg/cm/s/Ang", "air", "sdssAstar.fits"},
       "sdssAstar from sdssAstar.fits (air wavelengths)"},
      {"SDSS, vacuum kept", {fits_file("sdssAstar.fits"), "--window", "6500:6700"},
       {"sdssAstar", "1.0E-17 erg/cm/s/Ang", "vacuum", "sdssAstar.fits"},
       "sdssAstar from sdssAstar.fits (vacuum wavelengths)"},
      {"OBJECT, nothing on air or vacuum", {fits_file("astartemp.fits"), "--window", "6480:6650"},
       {"HD 116608 A1    V", "", "", "astartemp.fits"}, "HD 116608 A1    V from astartemp.fits"},
      {"OBJECT with a ';', AIRORVAC = 'air'", {"m31.fits"}, {"M31, core", "ADU", "air", "m31.fits"},
       "M31; core from m31.fits (air wavelengths)"},
      {"VACUUM = F says air", {"air.fits"}, {"NGC 7027", "", "air", "air.fits"}, "NGC 7027 from air.fits (air wavelengths)"},
      {"a text table", {"my star.txt"}, {"my star", "", "", "my star.txt"}, "my star from my star.txt"},
      {"a text table said to be in vacuum", {"my star.txt", "--vacuum"}, {"my star", "", "vacuum", "my star.txt"},
       "my star from my star.txt (vacuum wavelengths)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder spectra, folder;
    testing::write_fits(spectra.file("m31.fits"), {3}, {1.0f, 2.0f, 3.0f},
                        {{"CRVAL1", "6500.0"}, {"CDELT1", "1.0"}, {"OBJECT", "'M31; core'"}, {"BUNIT", "'ADU'"},
                         {"AIRORVAC", "'air'"}});
    testing::write_fits(spectra.file("air.fits"), {3}, {1.0f, 2.0f, 3.0f},
                        {{"CRVAL1", "6500.0"}, {"CDELT1", "1.0"}, {"OBJECT", "'NGC 7027'"}, {"VACUUM", "F"}});
    spectra.write("my star.txt", "6500 1\n6501 2\n6502 3\n");
    std::vector<std::string> arguments = c.arguments;
    if (arguments[0].find('/') == std::string::npos) arguments[0] = spectra.file(arguments[0]);
    arguments.push_back("--init");
    ASSERT_EQ(import_into(folder, arguments), 0);

    RecordContext context(folder.path().string() + "/");
    const SpectrumNotes notes = read_spectrum(context, FileAccess::read_only).notes;
    EXPECT_EQ(notes.object, c.notes.object);
    EXPECT_EQ(notes.flux_unit, c.notes.flux_unit);
    EXPECT_EQ(notes.wavelengths, c.notes.wavelengths);
    EXPECT_EQ(notes.source, c.notes.source);
    EXPECT_EQ(read_fsm_header(context, FileAccess::read_only).title, c.title);
  }
}

// A weighted least-squares straight line, worked out about the weighted mean wavelength.
struct Line {
  double mean_x = 0.0, mean_y = 0.0, slope = 0.0;
  double at(double x) const { return mean_y + slope * (x - mean_x); }
};

Line weighted_line(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& w) {
  double sw = 0.0, swx = 0.0, swy = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sw += w[i];
    swx += w[i] * x[i];
    swy += w[i] * y[i];
  }
  Line line{swx / sw, swy / sw, 0.0};
  double sxy = 0.0, sxx = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxy += w[i] * (x[i] - line.mean_x) * (y[i] - line.mean_y);
    sxx += w[i] * (x[i] - line.mean_x) * (x[i] - line.mean_x);
  }
  line.slope = sxy / sxx;
  return line;
}

TEST(FittedContinuum, SdssStarAroundHalphaAsMain10ReadsIt) {
  // The continuum windows avoid the wings of H-alpha (6522 to 6600 A in air) and He I 6678.
  const std::vector<std::pair<double, double>> windows = {{6500, 6522}, {6600, 6665}, {6690, 6700}};
  TemporaryFolder folder;
  ASSERT_EQ(import_into(folder, {fits_file("sdssAstar.fits"), "--window", "6500:6700", "--air", "--init",
                                 "--continuum", "6500:6522,6600:6665,6690:6700"}),
            0);
  RecordContext context(folder.path().string() + "/");
  const FsmHeader header = read_fsm_header(context, FileAccess::read_only);
  const ObservedScale observed = read_observed_scale(context, FileAccess::read_only);
  SpectrumReading with_uncertainties;
  with_uncertainties.uncertainties = true;
  const Spectrum s = read_spectrum(context, FileAccess::read_only, with_uncertainties);
  ASSERT_EQ(s.N_sat, 131);
  ASSERT_EQ(s.records_with_uncertainty, 131);
  // Model flux f is observed f * QREF1: references 1 and 0 on both scales.
  ASSERT_EQ(header.flux.FREF1, 1.0f);
  ASSERT_EQ(header.flux.FREF2, 0.0f);
  ASSERT_EQ(observed.QREF2, 0.0f);
  const double level = observed.QREF1;

  std::vector<double> x, y, w;
  for (int i = 0; i < s.N_sat; ++i) {
    for (const auto& [low, high] : windows) {
      if (s.X[i] >= low && s.X[i] <= high) {
        x.push_back(s.X[i]);
        y.push_back(s.Y[i]);
        w.push_back(1.0 / (static_cast<double>(s.SIGMA[i]) * s.SIGMA[i]));
      }
    }
  }
  ASSERT_EQ(x.size(), 64u);
  const Line fit = weighted_line(x, y, w);

  // Model flux 1 is the fitted continuum in the middle of the spectrum, as a REAL.
  const double middle = 0.5 * (static_cast<double>(s.X.front()) + s.X.back());
  EXPECT_NEAR(level, fit.at(middle), 1e-7 * level);

  // main10's continuum from the written C0..C3 is the fit at every sample, to single precision:
  // within four roundings to REAL (2^-24 each) of the largest terms (the coefficients, t, the
  // value).
  const ContinuumCoefficients& c = header.continuum;
  EXPECT_EQ(c.C2, 0.0f);
  EXPECT_EQ(c.C3, 0.0f);
  for (int i = 0; i < s.N_sat; ++i) {
    const double t = s.X[i] * 0.001;
    const double terms = std::fabs(c.C0) + std::fabs(c.C1) * t;
    EXPECT_NEAR(continuum_at(c, s.X[i]), fit.at(s.X[i]) / level, 4.0 * 0x1p-24 * terms) << "sample " << i + 1;
  }

  // The residual in the windows: weighted mean 0 (the normal equation of the level) within a
  // hundredth of the noise, which is about 1 there; plain mean within 2.5 standard errors.
  double weighted_sum = 0.0, weights = 0.0, sum = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double residual = y[i] - level * continuum_at(c, static_cast<REAL>(x[i]));
    weighted_sum += w[i] * residual;
    weights += w[i];
    sum += residual;
  }
  EXPECT_NEAR(weighted_sum / weights, 0.0, 0.01);
  EXPECT_NEAR(sum / static_cast<double>(x.size()), 0.0, 2.5 * 1.07 / std::sqrt(64.0));
}

}  // namespace
}  // namespace kest

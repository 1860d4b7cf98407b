// From result files and run inputs to the figure's values: scales, residual sign, window,
// order, uncertainties and the residual in their units, root-mean-squares, texts and the
// refusals.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "commands/plot/figure_assembly.hpp"
#include "errors/command_error.hpp"

namespace kest::plot {
namespace {

// Three samples, not in order of wavelength, as RDF.txt and RDF1.txt hold them with the
// observed scale of QPERF = 4 (FREF2 = 1 at QREF2 = 1): observation - model on RDF.txt and
// model - observation on RDF1.txt.
PlotSources observed_sources() {
  // Each record reads wavelength, model, observation, residual; the continuum list follows the
  // same record order, so 1.5 belongs to 6550.
  return {"RDF.txt",
          {{6550, 5, 3, -2}, {6500, 1, 2, 1}, {6600, 1, 1, 0}},
          "continum.txt",
          {1.5f, 1.0f, 1.0f}};
}
PlotSources model_sources() {
  // These are observed_sources' fluxes on the model scale, (v - QREF2) * FPERQ + FREF2: model 5 ->
  // 2, observation 3 -> 1.5, observation 2 -> 1.25.
  return {"RDF1.txt",
          {{6550, 2, 1.5f, 0.5f}, {6500, 1, 1.25f, -0.25f}, {6600, 1, 1, 0}},
          "continum.txt",
          {1.5f, 1.0f, 1.0f}};
}

// FDftn.txt's three samples, in the order of the result files, with or without a third value.
Spectrum spectrum(std::vector<REAL> sigma = {}) {
  // The wavelengths follow the result files' order, not sorted, because the assembly compares
  // FDftn.txt with RDF.txt sample by sample.
  Spectrum s;
  s.N_sat = 3;
  s.X = {6550, 6500, 6600};
  s.Y = {3, 2, 1};
  if (!sigma.empty()) {
    s.SIGMA = sigma;
    // A count below N_sat makes the figure drop every uncertainty, as the SomeRecordsOnly case
    // shows.
    s.records_with_uncertainty = 3;
  }
  return s;
}

// QPERF and FPERQ are reciprocal and both references are 1, so the two scales map onto each other
// and meet at flux 1.
PlotInputs inputs(Spectrum s = spectrum()) {
  PlotInputs in{};
  in.marks = {{1, 6550.5f, "H-alpha, Voigt absorption"}, {2, 7000.0f, ""}};
  in.FREF2 = 1.0f;
  in.QREF2 = 1.0f;
  in.QPERF = 4.0f;
  in.FPERQ = 0.25f;
  in.run_title = "plot fixture";
  in.spectrum = std::move(s);
  return in;
}

// Without a window the figure spans every sample.
FigureRequest request(FluxScale scale = FluxScale::observed, std::optional<figure::Range> window = {}) {
  FigureRequest r;
  r.scale = scale;
  r.window = window;
  r.folder_name = "run";
  return r;
}

TEST(FigureAssembly, ObservedScaleCarriesTheContinuumAndKeepsTheResidualSign) {
  const AssembledFigure a = assemble_figure(observed_sources(), inputs(), request());
  const figure::FigureData& d = a.data;
  EXPECT_TRUE(a.warnings.empty());
  // The samples come out sorted by wavelength, carrying their model, observation and continuum
  // values with them.
  EXPECT_EQ(d.wavelength, (std::vector<double>{6500, 6550, 6600}));
  EXPECT_EQ(d.model, (std::vector<double>{1, 5, 1}));
  EXPECT_EQ(d.observation, (std::vector<double>{2, 3, 1}));
  // (CONT - FREF2) * QPERF + QREF2: 1 -> 1, 1.5 -> 3.
  EXPECT_EQ(d.continuum, (std::vector<double>{1, 3, 1}));
  // On the observed scale the file's residual is kept as observation - model.
  EXPECT_EQ(d.residual, (std::vector<double>{1, -2, 0}));
  EXPECT_TRUE(d.uncertainty.empty());
  EXPECT_EQ(d.flux_label, "observed intensity");
  EXPECT_EQ(d.flux_unit, "");
  EXPECT_EQ(d.residual_label, "obs. - model");
  EXPECT_EQ(d.wavelength_label, "wavelength");
  EXPECT_EQ(d.wavelength_unit, "\\A");
  // The axis runs from the first to the last sorted sample.
  EXPECT_EQ(d.wavelength_range.low, 6500);
  EXPECT_EQ(d.wavelength_range.high, 6600);
  EXPECT_EQ(d.title, "plot fixture");
  // sqrt((1 + 4 + 0) / 3) = 1.29099...
  EXPECT_EQ(d.subtitle, "rms of observed - model 1.291 over 3 samples");
}

TEST(FigureAssembly, ModelScaleTurnsModelMinusObservationAround) {
  const figure::FigureData d = assemble_figure(model_sources(), inputs(), request(FluxScale::model_flux)).data;
  // The model scale leaves the continuum as read: 1.5 stays 1.5.
  EXPECT_EQ(d.continuum, (std::vector<double>{1, 1.5, 1}));
  // RDF1.txt holds model - observation, so each value is negated: -0.25 -> 0.25, 0.5 -> -0.5.
  EXPECT_EQ(d.residual, (std::vector<double>{0.25, -0.5, 0}));
  EXPECT_EQ(d.flux_label, "model flux");
}

TEST(FigureAssembly, TheWindowKeepsItsEndsAndSetsTheAxis) {
  const figure::FigureData d =
      assemble_figure(observed_sources(), inputs(), request(FluxScale::observed, figure::Range{6500, 6550})).data;
  // Both window ends are kept: 6500 and 6550 are inside {6500, 6550}.
  EXPECT_EQ(d.wavelength, (std::vector<double>{6500, 6550}));
  EXPECT_EQ(d.residual, (std::vector<double>{1, -2}));
  EXPECT_EQ(d.wavelength_range.low, 6500);
  EXPECT_EQ(d.wavelength_range.high, 6550);
  // sqrt((1 + 4) / 2) = 1.5811...
  EXPECT_EQ(d.subtitle, "rms of observed - model 1.581 over 2 samples");
  // Every mark is handed on, with its label or its LINE number; the figure draws those inside
  // its axis.
  ASSERT_EQ(d.marks.size(), 2u);
  EXPECT_EQ(d.marks[0].line, 1);
  EXPECT_EQ(d.marks[0].centre, 6550.5);
  EXPECT_EQ(d.marks[0].label, "H-alpha");
  EXPECT_EQ(d.marks[1].label, "LINE 2");
}

TEST(FigureAssembly, OneSampleIsNamedInTheSingular) {
  const figure::FigureData d =
      assemble_figure(observed_sources(), inputs(), request(FluxScale::observed, figure::Range{6590, 6610})).data;
  // Only 6600 lies in the window; its residual 0 gives an rms of "0", and the count is singular.
  EXPECT_EQ(d.subtitle, "rms of observed - model 0 over 1 sample");
}

TEST(FigureAssembly, ContinuumCarriedBeyondARealIsRefused) {
  PlotSources s = observed_sources();
  // (3e38 - 1) * 4 + 1 is about 1.2e39, beyond FLT_MAX, so the observed scale refuses it.
  s.continuum[1] = 3e38f;
  EXPECT_THROW(assemble_figure(s, inputs(), request()), CommandError);
  // The model scale does not carry the continuum.
  EXPECT_NO_THROW(assemble_figure(s, inputs(), request(FluxScale::model_flux)));
  PlotInputs infinite = inputs();
  infinite.QPERF = INFINITY;
  // An infinite scale gives no continuum value rather than an infinity.
  EXPECT_FALSE(continuum_on_observed_scale(1.0f, infinite).has_value());
  PlotInputs four = inputs();
  four.FREF2 = four.QREF2 = 0.0f;
  // With both references 0, (FLT_MAX / 4) * 4 lands exactly on FLT_MAX, which still counts as
  // representable.
  EXPECT_EQ(continuum_on_observed_scale(FLT_MAX / 4, four), FLT_MAX);
}

// Uncertainties 0.5, 2 and 4 on the observed scale for the samples at 6550, 6500 and 6600.
TEST(FigureAssembly, TheResidualInUnitsOfTheUncertaintyOnTheObservedScale) {
  // The sigmas follow the result-file order: 0.5 at 6550, 2 at 6500, 4 at 6600.
  const AssembledFigure a = assemble_figure(observed_sources(), inputs(spectrum({0.5f, 2.0f, 4.0f})), request());
  const figure::FigureData& d = a.data;
  EXPECT_TRUE(a.warnings.empty());
  // In order of wavelength: 6500, 6550, 6600.
  EXPECT_EQ(d.uncertainty, (std::vector<double>{2, 0.5, 4}));
  // (observed - model)/sigma: 1/2, -2/0.5, 0/4.
  EXPECT_EQ(d.residual, (std::vector<double>{0.5, -4, 0}));
  // The residual panel is labelled in sigma units with a markup escape.
  EXPECT_EQ(d.residual_label, "(obs. - model)/\\gs");
  EXPECT_EQ(d.residual_unit, "");
  // rms of 1, -2, 0 is 1.29099; of 0.5, -4, 0 is sqrt(16.25 / 3) = 2.32737.
  EXPECT_EQ(d.subtitle, "rms of observed - model 1.291, of (observed - model)/\\gs 2.327 over 3 samples");
}

TEST(FigureAssembly, TheUncertaintyIsCarriedToTheModelScaleByTheSizeOfFperq) {
  PlotInputs in = inputs(spectrum({0.5f, 2.0f, 4.0f}));
  // A scale that turns the observation upside down: the uncertainty stays positive.
  in.FPERQ = -0.25f;
  const figure::FigureData d = assemble_figure(model_sources(), in, request(FluxScale::model_flux)).data;
  EXPECT_EQ(d.uncertainty, (std::vector<double>{0.5, 0.125, 1}));
  // observed - model on the model scale: 0.25, -0.5, 0; over 0.5, 0.125, 1.
  EXPECT_EQ(d.residual, (std::vector<double>{0.5, -4, 0}));
}

// One way uncertainties go missing: name is the test suffix, and warning is the single expected
// warning text.
struct MissingCase {
  std::string name;
  Spectrum spectrum;
  FluxScale scale;
  std::string warning;
};

class MissingUncertainties : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingUncertainties, LeaveTheFigureWithoutThemAndSaySo) {
  const MissingCase& c = GetParam();
  PlotInputs in = inputs(c.spectrum);
  in.FPERQ = 0.0f;  // a scale on which every model flux is FREF2: no uncertainty survives it
  // Each scale takes its matching result file so that any drop comes from the uncertainties alone.
  const AssembledFigure a = assemble_figure(c.scale == FluxScale::observed ? observed_sources() : model_sources(), in,
                                            request(c.scale));
  EXPECT_TRUE(a.data.uncertainty.empty());
  // Without uncertainties the residual returns to plain observed - model.
  EXPECT_EQ(a.data.residual_label, "obs. - model");
  // Exactly one warning is given, even when several samples would fail.
  EXPECT_EQ(a.warnings, std::vector<std::string>{c.warning});
}

Spectrum partly_with_uncertainties() {
  // Once the record count falls short, its warning is given in place of any warning about zero
  // sigmas; sample numbers in the messages count from 1.
  Spectrum s = spectrum({0.5f, 0.0f, 0.0f});
  s.records_with_uncertainty = 1;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingUncertainties,
    ::testing::Values(
        MissingCase{"SomeRecordsOnly", partly_with_uncertainties(), FluxScale::observed,
                    "warning: FDftn.txt: 1 of 3 sample records give an uncertainty (a third value); drawn without "
                    "uncertainties"},
        MissingCase{"Zero", spectrum({0.5f, 0.0f, 4.0f}), FluxScale::observed,
                    "warning: FDftn.txt: sample 2: the uncertainty 0 is not a positive finite number; drawn without "
                    "uncertainties"},
        MissingCase{"Negative", spectrum({-0.5f, 1.0f, 4.0f}), FluxScale::observed,
                    "warning: FDftn.txt: sample 1: the uncertainty -0.5 is not a positive finite number; drawn "
                    "without uncertainties"},
        MissingCase{"NotFinite", spectrum({0.5f, 1.0f, INFINITY}), FluxScale::observed,
                    "warning: FDftn.txt: sample 3: the uncertainty inf is not a positive finite number; drawn "
                    "without uncertainties"},
        MissingCase{"ZeroOnTheModelScale", spectrum({0.5f, 1.0f, 4.0f}), FluxScale::model_flux,
                    "warning: FDftn.txt: sample 1: the uncertainty 0.5 on the model flux scale is not a positive "
                    "finite number; drawn without uncertainties"}),
    [](const auto& info) { return info.param.name; });

TEST(FigureAssembly, ASpectrumOfAnotherRunIsRefusedOrWithForceDrawnWithoutUncertainties) {
  Spectrum longer = spectrum({0.5f, 2.0f, 4.0f});
  // A fourth sample makes the counts differ, even though every sigma is valid.
  longer.N_sat = 4;
  longer.X.push_back(6650);
  longer.Y.push_back(1);
  longer.SIGMA.push_back(1);
  longer.records_with_uncertainty = 4;
  Spectrum moved = spectrum({0.5f, 2.0f, 4.0f});
  moved.X[1] = 6501;
  Spectrum too_long;
  // The count alone is reported from N_sat, with no wavelengths set.
  too_long.N_sat = 10001;
  const std::pair<Spectrum, std::string> cases[] = {
      {longer, "FDftn.txt: holds 4 samples but RDF.txt holds 3"},
      {moved, "FDftn.txt: sample 2 lies at 6501 but RDF.txt's at 6500"},
      {too_long, "FDftn.txt: holds 10001 samples but RDF.txt holds 3"},
  };
  for (const auto& [s, mismatch] : cases) {
    SCOPED_TRACE(mismatch);
    try {
      assemble_figure(observed_sources(), inputs(s), request());
      // Reaching here means the mismatch was accepted without an error.
      ADD_FAILURE() << "no error";
    } catch (const CommandError& e) {
      EXPECT_EQ(std::string(e.what()), mismatch + ": the files come from different runs; run main10 again");
    }
    FigureRequest forced = request();
    forced.force = true;
    // With force the mismatch becomes one warning and the figure drops its uncertainties instead
    // of refusing.
    const AssembledFigure a = assemble_figure(observed_sources(), inputs(s), forced);
    EXPECT_TRUE(a.data.uncertainty.empty());
    EXPECT_EQ(a.warnings, std::vector<std::string>{"warning: " + mismatch + "; drawn without uncertainties (--force)"});
  }
  // Wavelengths as a result file writes them, to about seven digits, agree.
  Spectrum close = spectrum({0.5f, 2.0f, 4.0f});
  // 0.004 off at 6550 is within the precision a result file writes, so all three sigmas survive.
  close.X[0] = 6550.004f;
  EXPECT_EQ(assemble_figure(observed_sources(), inputs(close), request()).data.uncertainty.size(), 3u);
}

TEST(FigureAssembly, TheNotesGiveTheTitleTheUnitsAndAirOrVacuum) {
  Spectrum s = spectrum();
  s.notes.object = "HD 116608";
  s.notes.flux_unit = "1.0E-17 erg/cm^2/s/Ang";
  s.notes.wavelengths = "vacuum";
  s.notes.source = "sdss_1.fits";
  const figure::FigureData d = assemble_figure(observed_sources(), inputs(s), request()).data;
  EXPECT_EQ(d.title, "HD 116608: plot fixture");
  // The source file name is prefixed with "from", and its underscore is escaped for the figure's
  // markup.
  EXPECT_EQ(d.subtitle, "from sdss\\_1.fits; rms of observed - model 1.291 over 3 samples");
  EXPECT_EQ(d.flux_label, "flux");
  // The caret is escaped just like the underscore.
  EXPECT_EQ(d.flux_unit, "1.0E-17 erg/cm\\^2/s/Ang");
  // The notes' "vacuum" qualifies the axis label.
  EXPECT_EQ(d.wavelength_label, "vacuum wavelength");
  // The model scale has no unit of the notes.
  const figure::FigureData m = assemble_figure(model_sources(), inputs(s), request(FluxScale::model_flux)).data;
  EXPECT_EQ(m.flux_label, "model flux");
  EXPECT_EQ(m.flux_unit, "");
  // --title replaces the title, shown as given.
  FigureRequest titled = request();
  titled.title = "My_star";
  // The given title replaces "object: run title" entirely, with the same underscore escape.
  EXPECT_EQ(assemble_figure(observed_sources(), inputs(s), titled).data.title, "My\\_star");
}

}  // namespace
}  // namespace kest::plot

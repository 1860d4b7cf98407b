// From result files and run inputs to the figure's values: scales, residual sign, window,
// order, root-mean-square and the refusals.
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
  return {"RDF.txt",
          {{6550, 5, 3, -2}, {6500, 1, 2, 1}, {6600, 1, 1, 0}},
          "continum.txt",
          {1.5f, 1.0f, 1.0f}};
}
PlotSources model_sources() {
  return {"RDF1.txt",
          {{6550, 2, 1.5f, 0.5f}, {6500, 1, 1.25f, -0.25f}, {6600, 1, 1, 0}},
          "continum.txt",
          {1.5f, 1.0f, 1.0f}};
}
const PlotInputs INPUTS{{{1, 6550.5f}, {2, 7000.0f}}, 1.0f, 1.0f, 4.0f};

TEST(FigureAssembly, ObservedScaleCarriesTheContinuumAndKeepsTheResidualSign) {
  const figure::FigureData d = assemble_figure(observed_sources(), INPUTS, FluxScale::observed, {});
  EXPECT_EQ(d.wavelength, (std::vector<double>{6500, 6550, 6600}));
  EXPECT_EQ(d.model, (std::vector<double>{1, 5, 1}));
  EXPECT_EQ(d.observation, (std::vector<double>{2, 3, 1}));
  // (CONT - FREF2) * QPERF + QREF2: 1 -> 1, 1.5 -> 3.
  EXPECT_EQ(d.continuum, (std::vector<double>{1, 3, 1}));
  EXPECT_EQ(d.residual, (std::vector<double>{1, -2, 0}));
  EXPECT_EQ(d.flux_label, "observed intensity");
  EXPECT_EQ(d.residual_label, "obs. - model");
  EXPECT_EQ(d.wavelength_label, "wavelength (\\A)");
  EXPECT_EQ(d.wavelength_range.low, 6500);
  EXPECT_EQ(d.wavelength_range.high, 6600);
  // sqrt((1 + 4 + 0) / 3) = 1.29099...
  EXPECT_EQ(d.title, "observation - model: rms 1.29099 over 3 samples");
}

TEST(FigureAssembly, ModelScaleTurnsModelMinusObservationAround) {
  const figure::FigureData d = assemble_figure(model_sources(), INPUTS, FluxScale::model_flux, {});
  EXPECT_EQ(d.continuum, (std::vector<double>{1, 1.5, 1}));
  EXPECT_EQ(d.residual, (std::vector<double>{0.25, -0.5, 0}));
  EXPECT_EQ(d.flux_label, "model flux");
}

TEST(FigureAssembly, TheWindowKeepsItsEndsAndSetsTheAxis) {
  const figure::FigureData d =
      assemble_figure(observed_sources(), INPUTS, FluxScale::observed, figure::Range{6500, 6550});
  EXPECT_EQ(d.wavelength, (std::vector<double>{6500, 6550}));
  EXPECT_EQ(d.residual, (std::vector<double>{1, -2}));
  EXPECT_EQ(d.wavelength_range.low, 6500);
  EXPECT_EQ(d.wavelength_range.high, 6550);
  EXPECT_EQ(d.title, "observation - model: rms 1.58114 over 2 samples");
  // Every mark is handed on; the figure draws those inside its axis.
  ASSERT_EQ(d.marks.size(), 2u);
  EXPECT_EQ(d.marks[0].line, 1);
  EXPECT_EQ(d.marks[0].centre, 6550.5);
}

TEST(FigureAssembly, OneSampleIsNamedInTheSingular) {
  const figure::FigureData d =
      assemble_figure(observed_sources(), INPUTS, FluxScale::observed, figure::Range{6590, 6610});
  EXPECT_EQ(d.title, "observation - model: rms 0 over 1 sample");
}

TEST(FigureAssembly, ContinuumCarriedBeyondARealIsRefused) {
  PlotSources s = observed_sources();
  s.continuum[1] = 3e38f;
  EXPECT_THROW(assemble_figure(s, INPUTS, FluxScale::observed, {}), CommandError);
  // The model scale does not carry the continuum.
  EXPECT_NO_THROW(assemble_figure(s, INPUTS, FluxScale::model_flux, {}));
  EXPECT_FALSE(continuum_on_observed_scale(1.0f, {{}, 0.0f, 0.0f, INFINITY}).has_value());
  EXPECT_EQ(continuum_on_observed_scale(FLT_MAX / 4, {{}, 0.0f, 0.0f, 4.0f}), FLT_MAX);
}

}  // namespace
}  // namespace kest::plot

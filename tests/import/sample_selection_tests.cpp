// From a spectrum as read to the samples written: what is left out and counted, the window, the
// conversion to air, and the sample counts main10 cannot take.
#include <gtest/gtest.h>
#include "errors/command_error.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "inputs/spectra/sample_selection.hpp"

namespace kest::spectra {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

ImportedSpectrum evenly_spaced(std::size_t count, double start, double step) {
  ImportedSpectrum s;
  for (std::size_t i = 0; i < count; ++i) {
    s.wavelengths.push_back(start + step * static_cast<double>(i));
    s.fluxes.push_back(1.0);
  }
  return s;
}

std::string refusal(const ImportedSpectrum& s, const SelectionRequest& request) {
  try {
    select_samples(s, request);
  } catch (const CommandError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(SampleSelection, LeavesOutAndCountsWhatMain10CannotUse) {
  ImportedSpectrum s;
  s.wavelengths = {6500, 6501, 6502, 6503, 6504, 6505, NaN, 6507};
  s.fluxes = {1.0, NaN, 2.0, 1e39, 3.0, 4.0, 5.0, -HUGE_VAL};
  s.uncertainties = {0.1, 0.1, 0.0, 0.1, -1.0, 0.25, 0.1, 0.1};
  const Selection sel = select_samples(s, {});
  EXPECT_EQ(sel.samples.wavelengths, (std::vector<double>{6500, 6505}));
  EXPECT_EQ(sel.samples.fluxes, (std::vector<float>{1.0f, 4.0f}));
  EXPECT_EQ(sel.samples.uncertainties, (std::vector<float>{0.1f, 0.25f}));
  EXPECT_EQ(sel.counts.read, 8u);
  EXPECT_EQ(sel.counts.flux_not_finite, 3u);  // NaN, beyond the float range, -infinity
  EXPECT_EQ(sel.counts.uncertainty_not_positive, 2u);
  EXPECT_EQ(sel.counts.wavelength_not_finite, 1u);
  EXPECT_EQ(sel.counts.left_out(), 6u);
  EXPECT_FALSE(sel.converted_to_air);
}

TEST(SampleSelection, WindowKeepsBothEndsAndCountsTheRestApart) {
  ImportedSpectrum s = evenly_spaced(10, 6500.0, 1.0);
  s.fluxes[0] = NaN;  // outside the window: not counted as left out
  const Selection sel = select_samples(s, {Window{6502.0, 6505.0}, false});
  EXPECT_EQ(sel.samples.wavelengths, (std::vector<double>{6502, 6503, 6504, 6505}));
  EXPECT_EQ(sel.counts.outside_window, 6u);
  EXPECT_EQ(sel.counts.left_out(), 0u);
}

TEST(SampleSelection, ConvertsVacuumToAirBeforeTheWindow) {
  ImportedSpectrum s;
  s.wavelengths = {1999.0, 5008.240, 6564.614};
  s.fluxes = {1.0, 2.0, 3.0};
  s.vacuum = true;
  const Selection converted = select_samples(s, {std::nullopt, true});
  EXPECT_TRUE(converted.converted_to_air);
  EXPECT_EQ(converted.counts.below_air_limit, 1u);
  ASSERT_EQ(converted.samples.wavelengths.size(), 2u);
  EXPECT_NEAR(converted.samples.wavelengths[0], 5006.843, 0.002);
  EXPECT_NEAR(converted.samples.wavelengths[1], 6562.801, 0.002);

  // The window is in air wavelengths: H-alpha at 6562.80 in air is inside, at 6564.61 outside.
  const Selection windowed = select_samples(s, {Window{5000.0, 6563.0}, true});
  EXPECT_EQ(windowed.samples.fluxes, (std::vector<float>{2.0f, 3.0f}));

  // Air wavelengths stay as they are when asked to convert.
  s.vacuum = false;
  const Selection kept = select_samples(s, {std::nullopt, true});
  EXPECT_FALSE(kept.converted_to_air);
  EXPECT_EQ(kept.samples.wavelengths, (std::vector<double>{1999.0, 5008.240, 6564.614}));
}

TEST(SampleSelection, RefusesCountsMain10CannotTake) {
  ImportedSpectrum one_usable = evenly_spaced(3, 6500.0, 1.0);
  one_usable.fluxes[1] = NaN;
  one_usable.fluxes[2] = NaN;
  EXPECT_EQ(refusal(one_usable, {}), "fewer than two usable samples (1 of 3)");
  EXPECT_EQ(refusal(evenly_spaced(10, 6500.0, 1.0), {Window{7000.0, 7100.0}, false}),
            "no sample lies in the window 7000:7100 (the spectrum covers 6500 to 6509 A)");
  // Window ends far beyond any wavelength are shown whole, in their shortest form.
  EXPECT_EQ(refusal(evenly_spaced(10, 6500.0, 1.0), {Window{-1e300, -1.5e299}, false}),
            "no sample lies in the window -1e+300:-1.5e+299 (the spectrum covers 6500 to 6509 A)");
  EXPECT_EQ(refusal(evenly_spaced(10, 6500.0, 1.0), {Window{999999999999999.9, 1e15}, false}),
            "no sample lies in the window 999999999999999.875:1e+15 (the spectrum covers 6500 to 6509 A)");
  EXPECT_EQ(refusal(evenly_spaced(10001, 3000.0, 0.25), {}),
            "10001 samples, but main10 takes at most 10000: keep a part with --window W1:W2, for example "
            "--window 3000:5499.875 (the spectrum covers 3000 to 5500 A)");
  EXPECT_EQ(refusal(evenly_spaced(10001, 8000.0, -0.25), {}),
            "10001 samples, but main10 takes at most 10000: keep a part with --window W1:W2, for example "
            "--window 5500.125:8000 (the spectrum covers 5500 to 8000 A)");
  EXPECT_EQ(select_samples(evenly_spaced(10000, 3000.0, 0.25), {}).samples.fluxes.size(), 10000u);
  // The suggested window keeps exactly the samples main10 takes.
  const Selection suggested = select_samples(evenly_spaced(10001, 3000.0, 0.25), {Window{3000.0, 5499.875}, false});
  EXPECT_EQ(suggested.samples.fluxes.size(), 10000u);
}

}  // namespace
}  // namespace kest::spectra

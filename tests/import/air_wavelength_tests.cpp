// Vacuum to air: the standard formula against pairs of air and vacuum wavelengths published for
// well-known lines (rounded as published).
#include <gtest/gtest.h>

#include "inputs/spectra/air_wavelength.hpp"

namespace kest::spectra {
namespace {

TEST(AirWavelength, MatchesPublishedPairs) {
  const struct {
    const char* line;
    double vacuum, air, tolerance;
  } cases[] = {
      {"[O II] 3726", 3727.09, 3726.03, 0.01},  {"H-beta", 4862.68, 4861.33, 0.01},
      {"[O III] 5007", 5008.240, 5006.843, 0.001}, {"[O I] 6300", 6302.05, 6300.30, 0.01},
      {"H-alpha", 6564.61, 6562.80, 0.01},      {"[N II] 6583", 6585.27, 6583.45, 0.01},
      {"[S II] 6716", 6718.29, 6716.44, 0.01},
      // The lower end of air wavelengths; the value of the Ciddor (1996) formula, which agrees
      // with this one to a few thousandths of an Angstrom.
      {"2000 A", 2000.0, 1999.353, 0.002},
  };
  for (const auto& c : cases) EXPECT_NEAR(vacuum_to_air(c.vacuum), c.air, c.tolerance) << c.line;
}

}  // namespace
}  // namespace kest::spectra

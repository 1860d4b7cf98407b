// The centred continuum basis on a real spectrum with a slope: the SDSS A star around H-alpha and
// He I 6678, imported with its continuum fitted in windows, fitted with a quadratic continuum
// free. The basis changes the solver's path and the coordinates of the covariance, never the
// model: both bases reach the same chi^2 and the same continuum; in the centred basis no two
// coefficients are correlated by 0.99 (in fsm.txt's powers of t they are, by 1.000).
#include <gtest/gtest.h>

#include <cmath>

#include "fit/run_fit.hpp"
#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

TEST(CentredContinuum, SameChi2AsThePowersOfTAndSmallCorrelations) {
  RunFolder folder;
  const RunResult imported = folder.run({std::string(KEST_TEST_DATA) + "/fits/sdssAstar.fits", "--air", "--window",
                                         "6500:6700", "--init", "--continuum", "6500:6522,6600:6665,6690:6700",
                                         "--continuum-degree", "2"},
                                        MAIN10_IMPORT_PATH);
  ASSERT_EQ(imported.exit_status, 0) << imported.errors;
  std::string fsm = folder.read("fsm.txt").value_or("");
  const std::string end = "W G x 1.0";
  ASSERT_NE(fsm.find(end), std::string::npos) << fsm;
  fsm.insert(fsm.find(end), "A F x 7.0 4.0 0.4 0.0 0.0 0.4 x 6562.80 0.0 0.0  H-alpha\n"
                            "A G x 1.5 0.0 0.05 0.0 0.0 0.4 x 6678.15 0.0 0.0  He I 6678\n");
  folder.write("fsm.txt", fsm);
  const RunInputs inputs = read_fit_inputs(folder);
  fit::FitRequest request = request_of({"--free", "1.TAU", "--free", "1.WIDTH", "--free", "1.SHIFT", "--free",
                                        "2.TAU", "--free", "2.WIDTH", "--tie-velocity", "2=1", "--free", "C0",
                                        "--free", "C1", "--free", "C2", "--threads", "2"});
  const fit::FitReport centred = fit::run_fit(inputs, fsm, request).report;
  request.centred_continuum = false;
  const fit::FitReport plain = fit::run_fit(inputs, fsm, request).report;
  ASSERT_TRUE(centred.converged && plain.converged);
  ASSERT_TRUE(centred.continuum.centred);
  EXPECT_FALSE(plain.continuum.centred);
  // Both end within 1e-4 in chi^2 (one sigma changes it by 1) of their floor, and the rounding
  // of the REAL model jitters it by about 1e-3 there: the same minimum within 0.01.
  EXPECT_NEAR(centred.chi2, plain.chi2, 0.01);
  EXPECT_NEAR(centred.continuum.level, plain.continuum.level, 0.1 * centred.continuum.level_sigma);
  EXPECT_NEAR(centred.continuum.slope, plain.continuum.slope, 0.1 * centred.continuum.slope_sigma);
  EXPECT_NEAR(centred.continuum.level_sigma, plain.continuum.level_sigma, 0.01 * centred.continuum.level_sigma);
  const std::size_t d = centred.continuum.names.size();
  ASSERT_EQ(d, 3u);
  for (std::size_t a = 0; a < d; ++a) {
    for (std::size_t b = a + 1; b < d; ++b) {
      EXPECT_LT(std::fabs(centred.continuum.correlation[a * d + b]), 0.99) << a << " " << b;
    }
  }
  // fsm.txt's coefficients themselves are all but degenerate, and the warnings say so only for them.
  const std::size_t n = plain.free.size();
  EXPECT_GT(std::fabs(plain.correlation[(n - 3) * n + (n - 2)]), 0.999);
  for (const fit::Warning& w : centred.warnings) EXPECT_NE(w.kind, fit::WarningKind::near_degenerate) << w.message;
}

}  // namespace
}  // namespace kest::testing

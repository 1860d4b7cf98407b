// The de-blending example: H-alpha and the [N II] doublet of an emission-line template, imported
// with a window and --init, fitted with three Gauss emissions whose shifts are tied, as its
// README says.
#include <gtest/gtest.h>

#include <cmath>

#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

TEST(DeblendExample, TheReadmesFitSeparatesTheThreeLinesWithOneShift) {
  RunFolder folder;
  folder.copy_example("nii_halpha_deblend");
  ASSERT_EQ(folder.run().exit_status, 0);
  const RunResult result =
      fit(folder, {"--free", "1.AMPL0=0:", "--free", "2.AMPL0=0:", "--free", "3.AMPL0=0:", "--free", "1.WIDTH",
                   "--free", "2.WIDTH", "--free", "3.WIDTH", "--free", "2.SHIFT", "--tie", "1.SHIFT=2.SHIFT",
                   "--tie", "3.SHIFT=2.SHIFT"});
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const std::string json = folder.read("fit-report.json").value_or("");
  EXPECT_EQ(reported_number(json, "converged"), 1.0);

  // The three shifts are one value, written three times.
  const RunInputs fitted = fitted_inputs(folder);
  ASSERT_EQ(fitted.texts.size(), 4u);
  EXPECT_EQ(fitted.texts[0].values().SHIFT, fitted.texts[1].values().SHIFT);
  EXPECT_EQ(fitted.texts[2].values().SHIFT, fitted.texts[1].values().SHIFT);
  // The values the README's table states: the fitted values of main10-fit itself, pinned against
  // change. The fit's correctness is checked independently on synthetic spectra of known
  // parameters (tests/fit/run, tests/fit/coverage); the [N II] ratio of 2.89 lies near the
  // 2.9 to 3.1 of atomic data, a check of plausibility only.
  EXPECT_NEAR(fitted.texts[1].values().AMPL0, 1.0004, 0.0005);
  EXPECT_NEAR(fitted.texts[2].values().AMPL0 / fitted.texts[0].values().AMPL0, 2.89, 0.01);
  EXPECT_NEAR(fitted.texts[1].values().WIDTH, 2.60, 0.01);
  EXPECT_NEAR(fitted.texts[1].values().SHIFT, 0.027, 0.002);
  // main10 on the fitted file gives the chi^2 the report states.
  const double chi2 = reported_number(json, "chi2");
  EXPECT_NEAR(main10_chi2_of_fitted(folder, 1.0), chi2, 1e-4 * chi2);
}

}  // namespace
}  // namespace kest::testing

// The uncertainties of the line quantities mean what they say: over noise realisations of the
// synthetic case (a Voigt and a rotation-Gauss absorption and a Gauss emission, 14 free
// parameters, uncertainties in FDftn.txt), each quantity's scatter agrees with its mean reported
// sigma within the chi^2 band of the coverage test (coverage_tests.cpp), Bonferroni-corrected
// over the quantities judged. The centre and the velocity of one line are one quantity scaled, so
// only the centre is judged; so is the width in velocity.
#include <gtest/gtest.h>

#include <cmath>

#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

constexpr int REALISATIONS = 40;
constexpr double FAMILY_FALSE_ALARM = 0.01;
constexpr double NOISE = 0.2;  // observed scale: 0.002 on the model flux scale

TEST(LineQuantityCoverage, ScatterAgreesWithTheReportedSigma) {
  RunFolder folder;
  synthetic::write_observation(folder, NOISE, 7, true);
  std::vector<std::string> arguments = synthetic::free_all();
  arguments.insert(arguments.end(), {"--threads", "2"});
  const Realisations r = fit_realisations(read_fit_inputs(folder), folder.read("fsm.txt").value_or(""),
                                          request_of(arguments), REALISATIONS, NOISE, 9);
  const std::vector<std::string> judged{"1.centre", "1.fwhm", "1.equivalent_width", "2.centre", "2.fwhm",
                                        "2.equivalent_width", "3.centre", "3.fwhm", "3.equivalent_width", "3.flux"};
  const double z = bonferroni_z(FAMILY_FALSE_ALARM, static_cast<int>(judged.size()));
  const auto [low, high] = reduced_chi2_band(REALISATIONS - 1, z);
  for (const std::string& name : judged) {
    ASSERT_TRUE(r.fitted.contains(name)) << name;
    const Spread s = spread_of(r, name);
    const double ratio = s.scatter * s.scatter / (s.mean_sigma * s.mean_sigma);
    EXPECT_GT(ratio, low) << name << ": scatter " << s.scatter << ", mean sigma " << s.mean_sigma;
    EXPECT_LT(ratio, high) << name << ": scatter " << s.scatter << ", mean sigma " << s.mean_sigma;
  }
}

}  // namespace
}  // namespace kest::testing

// Ties an astronomer needs, run whole: two emission lines at different rest wavelengths made with
// one radial velocity come back with it under --tie-velocity, and a ratio tie holds in
// fsm-fit.txt to the last digit of the value main10 reads.
#include <gtest/gtest.h>

#include <cmath>

#include "fit/line_quantities.hpp"
#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

// Two Gauss emissions of TAU 0 at 6550 and 6570 moved by one velocity, the second half the first.
constexpr double VELOCITY = 40.0;  // km/s
std::string two_lines(double shift1, double shift2, double ampl1, double ampl2, double width) {
  const auto record = [&](double shift, double ampl, const char* wave0) {
    return "E G x " + synthetic::text(width) + " 0.0 0.0 0.0 " + synthetic::text(ampl) + " " +
           synthetic::text(shift) + " x " + wave0 + " 0.0 0.0\r\n";
  };
  return synthetic::fsm_with("0.5", "0.08", record(shift1, ampl1, "6550.0") + record(shift2, ampl2, "6570.0"));
}

TEST(TieRun, OneVelocityComesBackAndARatioHoldsToTheLastDigit) {
  const double shift1 = 6550.0 * VELOCITY / fit::light_speed_km_s, shift2 = 6570.0 * VELOCITY / fit::light_speed_km_s;
  RunFolder folder;
  synthetic::write_observation(folder, two_lines(shift1, shift2, 0.1, 0.05, 1.2), two_lines(0, 0, 0.08, 0.04, 1.0),
                               0.2, 11, true);
  const RunResult result = fit(folder, {"--free", "1.AMPL0", "--free", "1.WIDTH", "--free", "1.SHIFT", "--tie",
                                        "2.WIDTH=1.WIDTH", "--tie-velocity", "2=1", "--tie", "2.AMPL0=0.5*1.AMPL0"});
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const std::string json = folder.read("fit-report.json").value_or("");
  const std::map<std::string, double> q = reported_quantities(json);
  // The noise is 0.002 on the model flux scale: the velocity within 4 sigma of the truth.
  EXPECT_NEAR(q.at("1.velocity"), VELOCITY, 4 * q.at("1.velocity_sigma"));
  EXPECT_LT(q.at("1.velocity_sigma"), 1.0);
  // Both lines keep one velocity, to the REAL spacing of the second shift (6e-8 of it).
  EXPECT_NEAR(q.at("2.velocity"), q.at("1.velocity"), 1e-5);
  EXPECT_NEAR(q.at("2.velocity_sigma"), q.at("1.velocity_sigma"), 1e-6);

  const std::map<std::string, ReportedParameter> p = reported_parameters(json);
  const float ampl1 = std::stof(p.at("1.AMPL0").fitted_text);
  EXPECT_EQ(std::stof(p.at("2.AMPL0").fitted_text), static_cast<float>(0.5 * static_cast<double>(ampl1)));
  EXPECT_DOUBLE_EQ(p.at("2.AMPL0").sigma, 0.5 * p.at("1.AMPL0").sigma);
  const float s1 = std::stof(p.at("1.SHIFT").fitted_text);
  EXPECT_EQ(std::stof(p.at("2.SHIFT").fitted_text),
            static_cast<float>(static_cast<double>(s1) * (static_cast<double>(6570.0f) / static_cast<double>(6550.0f))));
  // The fitted fsm.txt holds the same texts.
  const std::string fitted = folder.read("fsm-fit.txt").value_or("");
  EXPECT_NE(fitted.find(" " + p.at("2.AMPL0").fitted_text + " " + p.at("2.SHIFT").fitted_text + " x 6570.0"),
            std::string::npos)
      << fitted;
}

TEST(TieRun, ACycleThroughAVelocityTieIsRefusedInOneLine) {
  RunFolder folder;
  synthetic::write_observation(folder, two_lines(0.5, 0.5, 0.1, 0.05, 1.2), two_lines(0.5, 0.5, 0.1, 0.05, 1.2), 0.2,
                               11, false);
  const RunResult result =
      fit(folder, {"--free", "1.AMPL0", "--tie-velocity", "2=1", "--tie", "1.SHIFT=1.0001*2.SHIFT"});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.errors, "main10-fit: --tie-velocity 2=1: the ties make a cycle\n");
  EXPECT_FALSE(folder.read("fit-report.json"));
}

}  // namespace
}  // namespace kest::testing

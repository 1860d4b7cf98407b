// The Voigt profile against independent values of the Voigt function: libcerf, the Young (1965)
// table and the Matpack grid; its Gaussian limit, centre, symmetry and far-wing cut-off.
#include <cerf.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/profiles/profiles.hpp"
#include "engine/profiles/voigt_quadrature.hpp"

namespace kest {
namespace {

using profiles::VoigtQuadrature;

constexpr double PI = 3.14159265358979323846;

double voigt_H(double a, double v) { return re_w_of_z(v, a); }

struct ReferenceRow {
  double a, v, H;
};

std::vector<ReferenceRow> read_reference(const std::string& name) {
  std::ifstream in(std::string(KEST_TEST_DATA) + "/" + name);
  std::vector<ReferenceRow> rows;
  ReferenceRow row{};
  while (in >> row.a >> row.v >> row.H) rows.push_back(row);
  return rows;
}

// The quadrature's normalised profile H(a, v)/H(a, 0) before it is rounded to REAL.
double quadrature_ratio(const VoigtQuadrature<1000>& q, double v) {
  return q.integral(v) / q.integral(0.0);
}

TEST(ProfilesVoigt, RatioAgreesWithLibcerfWhereTheRuleResolvesTheLine) {
  struct Case {
    float a;
    double v;
  };
  const std::array cases{Case{0.1f, 0.5},  Case{0.1f, 1.0}, Case{0.1f, 2.0}, Case{0.5f, 0.5},
                         Case{0.5f, 2.0},  Case{0.5f, 5.0}, Case{1.0f, 1.0}, Case{1.0f, 3.0},
                         Case{1.0f, 10.0}, Case{2.0f, 0.5}, Case{2.0f, 5.0}};
  for (const Case c : cases) {
    const VoigtQuadrature<1000> q(c.a);
    const double expected = voigt_H(c.a, c.v) / voigt_H(c.a, 0.0);
    EXPECT_NEAR(quadrature_ratio(q, c.v) / expected, 1.0, 2e-10) << "a=" << c.a << " v=" << c.v;
  }
}

TEST(ProfilesVoigt, RuleUnderResolvesNarrowDampingAndFarWings) {
  // a = 0.01: the Lorentz wing is narrower than the node spacing; at v = 3 the rule gives
  // about 4.6 % too little.
  const VoigtQuadrature<1000> narrow(0.01f);
  const double expected = voigt_H(0.01f, 3.0) / voigt_H(0.01f, 0.0);
  EXPECT_NEAR(quadrature_ratio(narrow, 3.0) / expected - 1.0, -0.046, 0.001);
  // a = 1 at v = 100: the wing lies between the nodes next to the limits and is lost.
  const VoigtQuadrature<1000> wide(1.0f);
  EXPECT_LT(wide.integral(100.0) / PI, 1e-6 * voigt_H(1.0, 100.0));
}

TEST(ProfilesVoigt, IntegralIsPiTimesMatpackReferenceValues) {
  const std::vector<ReferenceRow> rows = read_reference("voigt_H_matpack_grid.txt");
  ASSERT_EQ(rows.size(), 25u);
  for (const ReferenceRow& r : rows) {
    const VoigtQuadrature<1000> q(static_cast<float>(r.a));
    if (r.a == 0.0) {
      // The two end nodes are weighted as zero, so only the shape survives: exp(-v^2).
      EXPECT_NEAR(quadrature_ratio(q, r.v), r.H, 1e-14) << "v=" << r.v;
    } else {
      EXPECT_NEAR(q.integral(r.v) / PI / r.H, 1.0, 1e-13) << "a=" << r.a << " v=" << r.v;
    }
  }
}

TEST(ProfilesVoigt, IntegralIsPiTimesYoungTableToItsSixDigits) {
  const std::vector<ReferenceRow> rows = read_reference("voigt_H_young1965_a1.txt");
  ASSERT_EQ(rows.size(), 14u);
  const VoigtQuadrature<1000> q(1.0f);
  int compared = 0;
  for (const ReferenceRow& r : rows) {
    if (r.v > 10.0) continue;  // beyond the resolved wing, see above
    const double last_digit = std::pow(10.0, std::floor(std::log10(r.H)) - 5.0);
    EXPECT_NEAR(q.integral(r.v) / PI, r.H, 2.0 * last_digit) << "v=" << r.v;
    ++compared;
  }
  EXPECT_EQ(compared, 10);
}

// A grid of samples around the line centre XC, one of them exactly at XC.
std::vector<float> grid_around(float XC, float spacing, int half_count) {
  std::vector<float> X;
  for (int i = -half_count; i <= half_count; ++i) X.push_back(XC + static_cast<float>(i) * spacing);
  return X;
}

TEST(ProfilesVoigt, CentreSampleIsExactlyOneAndProfileIsEvenInXAndInA) {
  const float XC = 4861.3f;
  const std::vector<float> X = grid_around(XC, 0.01f, 40);
  std::vector<float> plus(X.size()), minus(X.size());
  VOIGT_PROFILE(50.0f, 0.5f, X, XC, plus);
  VOIGT_PROFILE(50.0f, -0.5f, X, XC, minus);
  EXPECT_EQ(plus[40], 1.0f);
  EXPECT_EQ(minus[40], 1.0f);
  for (std::size_t i = 0; i < X.size(); ++i) {
    EXPECT_FLOAT_EQ(plus[i], minus[i]) << "sample " << i;
    EXPECT_FLOAT_EQ(plus[i], plus[X.size() - 1 - i]) << "sample " << i;
    EXPECT_GT(plus[i], 0.0f);
  }
}

TEST(ProfilesVoigt, ProfileAtTheSamplesFollowsTheVoigtFunction) {
  // v = (x - XC) sqrt(GW) / H(a, 0); the profile is H(a, v)/H(a, 0).
  const float GW = 50.0f, A = 0.5f, XC = 6562.8f;
  const std::vector<float> X = grid_around(XC, 0.02f, 20);
  std::vector<float> PROF(X.size());
  VOIGT_PROFILE(GW, A, X, XC, PROF);
  const double H0 = voigt_H(A, 0.0);
  for (std::size_t i = 0; i < X.size(); ++i) {
    const double v = (static_cast<double>(X[i]) - XC) * std::sqrt(static_cast<double>(GW)) / H0;
    const double expected = voigt_H(A, v) / H0;
    EXPECT_NEAR(PROF[i], expected, 1e-6 * expected) << "x - XC = " << X[i] - XC;
  }
}

TEST(ProfilesVoigt, ZeroDampingGivesTheGaussianStretchedByTheEndNodeLoss) {
  const float GW = 20.0f, XC = 5000.0f;
  const std::vector<float> X = grid_around(XC, 0.05f, 10);
  std::vector<float> PROF(X.size());
  VOIGT_PROFILE(GW, 0.0f, X, XC, PROF);
  const double QCEN = VoigtQuadrature<1000>(0.0f).integral(0.0);
  EXPECT_NEAR(PI / QCEN - 1.0, 3.3e-4, 0.2e-4);
  constexpr double single_precision_pi = 3.1415927410125732;
  for (std::size_t i = 0; i < X.size(); ++i) {
    const double dx = static_cast<double>(X[i]) - XC;
    const double stretch = single_precision_pi / QCEN;
    const double expected = std::exp(-GW * dx * dx * stretch * stretch);
    EXPECT_NEAR(PROF[i], expected, 1.5e-7 * expected) << "x - XC = " << dx;
  }
}

TEST(ProfilesVoigt, FarWingsAreCutToZeroBelowOneThousandthOfTheCentreIntegral) {
  // The cut lies where H(a, v)/H(a, 0) = 0.001 * pi * H(a, 0), located here with libcerf; the
  // margin around it covers the rule's error in the wing (larger for a = 0.5 at v near 15).
  struct Case {
    float GW, A, margin;
  };
  const float XC = 5000.0f;
  for (const Case c : {Case{0.5f, 0.0f, 0.002f}, Case{50.0f, 0.5f, 0.05f}}) {
    const double H0 = voigt_H(c.A, 0.0);
    const double level = 0.001 * PI * H0;
    double inside = 0.0, outside = 100.0;
    while (outside - inside > 1e-12) {
      const double mid = 0.5 * (inside + outside);
      (voigt_H(c.A, mid) / H0 > level ? inside : outside) = mid;
    }
    const double x_cut = inside * H0 / std::sqrt(static_cast<double>(c.GW));
    const float near = static_cast<float>((1.0 - c.margin) * x_cut);
    const float beyond = static_cast<float>((1.0 + c.margin) * x_cut);
    const std::vector<float> X{XC + near, XC - near, XC + beyond, XC - beyond, XC + 1000.0f};
    std::vector<float> PROF(X.size());
    VOIGT_PROFILE(c.GW, c.A, X, XC, PROF);
    EXPECT_GT(PROF[0], level) << "a=" << c.A;
    EXPECT_GT(PROF[1], level) << "a=" << c.A;
    EXPECT_EQ(PROF[2], 0.0f) << "a=" << c.A;
    EXPECT_EQ(PROF[3], 0.0f) << "a=" << c.A;
    EXPECT_EQ(PROF[4], 0.0f) << "a=" << c.A;
  }
}

TEST(ProfilesVoigt, WritesExactlyOneValuePerSampleGiven) {
  const float XC = 5000.0f;
  const std::vector<float> X{XC, XC + 0.1f, XC - 0.1f};
  std::vector<float> PROF(5, -7.0f);
  VOIGT_PROFILE(50.0f, 0.5f, std::span<const float>(X), XC, std::span<float>(PROF).first(3));
  EXPECT_EQ(PROF[0], 1.0f);
  EXPECT_GT(PROF[1], 0.0f);
  EXPECT_EQ(PROF[3], -7.0f);
  EXPECT_EQ(PROF[4], -7.0f);

  VOIGT_PROFILE(50.0f, 0.5f, std::span<const float>(), XC, std::span<float>(PROF).first(0));
  EXPECT_EQ(PROF[0], 1.0f);
}

}  // namespace
}  // namespace kest

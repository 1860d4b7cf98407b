// The exact Voigt shape F against values computed without libcerf (mpmath at 40 digits, the
// Matpack grid), against the quadrature shape V where V is accurate, its Gaussian limit,
// symmetry and centre, its half width, its floating-point faults, and its thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <cfenv>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/fp_faults.hpp"
#include "engine/profiles/exact_voigt.hpp"
#include "engine/profiles/profiles.hpp"

namespace kest {
namespace {

constexpr int TRAPPED = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
constexpr float REAL_MAX = std::numeric_limits<float>::max();
constexpr float REAL_TINY = std::numeric_limits<float>::denorm_min();

// Whitespace-separated numbers of a data file, row by row. strtod reads a value below the
// doubles' range (exp(-1e8) is in the tables) as 0, where a stream would fail.
std::vector<std::vector<double>> read_rows(const std::string& name, std::size_t columns) {
  std::ifstream in(std::string(KEST_TEST_DATA) + "/" + name);
  std::vector<std::vector<double>> rows;
  std::string token;
  std::vector<double> row;
  while (in >> token) {
    row.push_back(std::strtod(token.c_str(), nullptr));
    if (row.size() == columns) rows.push_back(std::exchange(row, {}));
  }
  return rows;
}

// The REAL values strictly between two REALs, plus one: 0 for equal values.
std::int64_t real_spacings_apart(float x, float y) {
  std::int32_t bx, by;
  std::memcpy(&bx, &x, sizeof bx);
  std::memcpy(&by, &y, sizeof by);
  return std::llabs(static_cast<std::int64_t>(bx) - by);
}

TEST(ExactVoigt, FunctionAgreesWithMpmathToTenDigitsWhereverItIsAboveTheDoublesFloor) {
  const auto rows = read_rows("voigt_H_mpmath.txt", 3);
  ASSERT_EQ(rows.size(), 350u);
  for (const auto& r : rows) {
    const double a = r[0], v = r[1], H = r[2];
    for (const double signed_v : {v, -v}) {
      const double h = voigt_function(a, signed_v);
      if (H > 1e-300) {
        EXPECT_NEAR(h / H, 1.0, 1e-10) << "a=" << a << " v=" << signed_v;
        EXPECT_EQ(voigt_function(-a, signed_v), h) << "a=" << a << " v=" << signed_v;
      } else {
        EXPECT_LE(h, 1e-300) << "a=" << a << " v=" << signed_v;
        EXPECT_GE(h, 0.0) << "a=" << a << " v=" << signed_v;
      }
    }
  }
}

TEST(ExactVoigt, FunctionAgreesWithTheMatpackGrid) {
  const auto rows = read_rows("voigt_H_matpack_grid.txt", 3);
  ASSERT_EQ(rows.size(), 25u);
  for (const auto& r : rows) EXPECT_NEAR(voigt_function(r[0], r[1]) / r[2], 1.0, 1e-13) << "a=" << r[0] << " v=" << r[1];
}

TEST(ExactVoigt, ProfileInDoubleIsTheFunctionOverItsCentreValueOnTheStretchedScale) {
  // v = (x - XC) sqrt(GW) / H(a, 0): with GW = 4 the offset of v is v H(a, 0) / 2. The centre
  // value and H come from the mpmath table, for every damping ratio a REAL holds exactly.
  const auto rows = read_rows("voigt_H_mpmath.txt", 3);
  double centre = 0.0;
  for (const auto& r : rows) {
    const double a = r[0], v = r[1], H = r[2];
    if (v == 0.0) centre = H;
    if (static_cast<double>(static_cast<float>(a)) != a || H <= 1e-300) continue;
    const ExactVoigtLine line = exact_voigt_line(4.0f, static_cast<float>(a));
    EXPECT_NEAR(exact_voigt_ratio(line, v * centre / 2.0) / (H / centre), 1.0, 1e-10)
        << "a=" << a << " v=" << v;
  }
}

// A grid of samples around the line centre XC, XC itself in the middle.
std::vector<float> grid_around(float XC, float spacing, int half_count) {
  std::vector<float> X;
  for (int i = -half_count; i <= half_count; ++i) X.push_back(XC + static_cast<float>(i) * spacing);
  return X;
}

TEST(ExactVoigt, AgreesWithTheQuadratureShapeWhereTheRuleResolvesTheLine) {
  // V's v scale carries pi in single precision (a stretch of 2.8e-8) and its rule errors of
  // 1e-10: together within two REAL spacings. For a = 0.1 the rule stops resolving the wing
  // beyond v = 3.3, where V is 4e-5 off at v = 4.4.
  struct Case {
    float A;
    double v_limit;
  };
  const float GW = 50.0f, XC = 5000.0f;
  const std::vector<float> X = grid_around(XC, 0.0002f, 3000);
  for (const Case c : {Case{0.1f, 3.2}, Case{0.2f, 5.0}, Case{0.5f, 5.0}, Case{1.0f, 5.0},
                       Case{2.0f, 5.0}, Case{3.0f, 5.0}}) {
    std::vector<float> F(X.size()), V(X.size());
    exact_voigt_profile(GW, c.A, X, XC, F);
    VOIGT_PROFILE(GW, c.A, X, XC, V);
    const double scale = std::sqrt(static_cast<double>(GW)) / voigt_function(c.A, 0.0);
    int compared = 0;
    for (std::size_t i = 0; i < X.size(); ++i) {
      if (std::fabs((static_cast<double>(X[i]) - XC) * scale) >= c.v_limit) continue;
      EXPECT_LE(real_spacings_apart(F[i], V[i]), 2) << "a=" << c.A << " x - XC=" << X[i] - XC;
      ++compared;
    }
    EXPECT_GT(compared, 1000) << "a=" << c.A;
  }
}

TEST(ExactVoigt, ZeroDampingIsTheGaussBitForBit) {
  // exp(-(d sqrt(GW))^2) and exp(-GW d^2) differ by a few double roundings, which do not reach
  // a REAL rounding on these grids; far out both are 0.
  const float XC = 5000.0f;
  for (const float GW : {0.5f, 20.0f, 50.0f, 1234.5f}) {
    const std::vector<float> X = grid_around(XC, 0.0007f, 4000);
    std::vector<float> PROF(X.size());
    exact_voigt_profile(GW, 0.0f, X, XC, PROF);
    for (std::size_t i = 0; i < X.size(); ++i) {
      const double d = static_cast<double>(X[i]) - XC;
      EXPECT_EQ(PROF[i], static_cast<float>(std::exp(-static_cast<double>(GW) * d * d)))
          << "GW=" << GW << " d=" << d;
    }
  }
}

TEST(ExactVoigt, IsOneAtTheCentreEvenInXAndInTheDampingAndPositiveEverywhere) {
  const float XC = 4861.3f;
  const std::vector<float> X = grid_around(XC, 0.37f, 400);  // out to v of some 1000
  for (const float A : {0.0f, 1e-3f, 0.5f, 9.1f, 1e3f}) {
    std::vector<float> plus(X.size()), minus(X.size());
    exact_voigt_profile(50.0f, A, X, XC, plus);
    exact_voigt_profile(50.0f, -A, X, XC, minus);
    EXPECT_EQ(plus[400], 1.0f) << "a=" << A;
    EXPECT_EQ(std::memcmp(plus.data(), minus.data(), plus.size() * sizeof(float)), 0) << "a=" << A;
    for (std::size_t i = 0; i < X.size(); ++i) {
      EXPECT_EQ(plus[i], plus[X.size() - 1 - i]) << "a=" << A << " sample " << i;
      if (A > 0.0f) {
        EXPECT_GT(plus[i], 0.0f) << "a=" << A << " sample " << i;  // no cut-off
      }
      EXPECT_LE(plus[i], 1.0f) << "a=" << A << " sample " << i;
    }
  }
}

TEST(ExactVoigt, FarWingsFollowTheAsymptoticSeriesWhereTheQuadratureShapeFails) {
  // For large |z|, w(z) = i/(sqrt(pi) z) (1 + 1/(2z^2) + 3/(4z^4) + 15/(8z^6) + ...): four terms
  // give Re w to better than 1e-9 at these v. V is 0.91x the exact value for a = 9.1 at v = 80,
  // 0.21x at v = 150, and cuts a = 0.5 to 0 at v = 40.
  struct Case {
    float A;
    double v;
    double quadrature_over_exact_below;  // V's departure there: its value is below this share
  };
  for (const Case c : {Case{9.1f, 80.0, 0.92}, Case{9.1f, 150.0, 0.22}, Case{0.5f, 40.0, 0.01},
                       Case{1.0f, 100.0, 1e-6}, Case{1e-3f, 1e4, 1e-6}}) {
    const double H0 = voigt_function(c.A, 0.0);
    const std::vector<float> X{static_cast<float>(c.v * H0)};
    const ExactVoigtLine line = exact_voigt_line(1.0f, c.A);
    const double v = static_cast<double>(X[0]) / H0;  // GW = 1
    const std::complex<double> z(v, c.A), z2 = z * z;
    const std::complex<double> w = std::complex<double>(0.0, 1.0) / (std::sqrt(std::numbers::pi) * z) *
                                   (1.0 + 1.0 / (2.0 * z2) + 3.0 / (4.0 * z2 * z2) + 15.0 / (8.0 * z2 * z2 * z2));
    const double expected = w.real() / H0;
    EXPECT_NEAR(exact_voigt_ratio(line, X[0]) / expected, 1.0, 1e-9) << "a=" << c.A << " v=" << c.v;
    std::vector<float> F(1), V(1);
    exact_voigt_profile(1.0f, c.A, X, 0.0f, F);
    VOIGT_PROFILE(1.0f, c.A, X, 0.0f, V);
    EXPECT_NEAR(F[0] / expected, 1.0, 1e-7) << "a=" << c.A << " v=" << c.v;
    EXPECT_LT(V[0] / expected, c.quadrature_over_exact_below) << "a=" << c.A << " v=" << c.v;
  }
}

TEST(ExactVoigt, HalfWidthMatchesCrossingsSolvedByMpmath) {
  const auto rows = read_rows("voigt_level_mpmath.txt", 4);
  ASSERT_EQ(rows.size(), 30u);
  for (const auto& r : rows) {
    const float A = static_cast<float>(r[0]), LEVEL = static_cast<float>(r[1]);
    const double v_half = r[2], centre = r[3];
    const profiles::LevelCrossing crossing = exact_voigt_level_crossing(LEVEL, A);
    EXPECT_TRUE(crossing.converged);
    EXPECT_NEAR(crossing.distance / v_half, 1.0, 1e-7) << "a=" << A << " level=" << LEVEL;
    for (const float GW : {1.0f, 50.0f, 3e-4f}) {
      const double expected = v_half * centre / std::sqrt(static_cast<double>(GW));
      const BracketedHalfWidth hw = exact_voigt_halfwidth(LEVEL, GW, A);
      // The solve's 1e-7 bracket and the REAL rounding of HW.
      const double half_spacing = 0.5 * (static_cast<double>(std::nextafter(hw.HW, REAL_MAX)) - hw.HW);
      EXPECT_NEAR(hw.HW, expected, 1e-7 * expected + half_spacing)
          << "a=" << A << " level=" << LEVEL << " GW=" << GW;
      EXPECT_LE(hw.bracket_width, 1.01e-7 * hw.HW) << "a=" << A << " level=" << LEVEL;
      EXPECT_EQ(hw.bracket_width,
                static_cast<float>(crossing.bracket_width * centre / std::sqrt(static_cast<double>(GW))))
          << "a=" << A << " level=" << LEVEL;
      EXPECT_EQ(hw.evaluations, static_cast<std::int32_t>(crossing.evaluations));
      EXPECT_EQ(exact_voigt_halfwidth(LEVEL, GW, -A).HW, hw.HW) << "a=" << A << " level=" << LEVEL;
      // At a = 0 the first guess is the Gaussian crossing itself: one evaluation may hit it.
      EXPECT_GE(hw.evaluations, 1);
      EXPECT_LT(hw.evaluations, 40) << "a=" << A << " level=" << LEVEL;
    }
  }
}

TEST(ExactVoigt, LevelCrossingConvergesFromTheTiniestToTheLargestDampingAndLevel) {
  for (const float A : {0.0f, REAL_TINY, 1e-10f, 1e-3f, 1.0f, 1e3f, 1e10f, 1e30f, REAL_MAX}) {
    for (const float LEVEL : {REAL_TINY, 1e-20f, 1e-3f, 0.5f, 0.99999994f}) {
      std::feclearexcept(FE_ALL_EXCEPT);
      const profiles::LevelCrossing crossing = exact_voigt_level_crossing(LEVEL, A);
      EXPECT_EQ(std::fetestexcept(TRAPPED), 0) << "a=" << A << " level=" << LEVEL;
      EXPECT_TRUE(crossing.converged) << "a=" << A << " level=" << LEVEL;
      EXPECT_GT(crossing.distance, 0.0) << "a=" << A << " level=" << LEVEL;
      EXPECT_LE(crossing.bracket_width, 1e-7 * crossing.distance) << "a=" << A << " level=" << LEVEL;
      const double centre = voigt_function(A, 0.0);
      const double below = crossing.distance - crossing.bracket_width;
      const double beyond = crossing.distance + crossing.bracket_width;
      EXPECT_GE(voigt_function(A, below) / centre, static_cast<double>(LEVEL)) << "a=" << A << " level=" << LEVEL;
      EXPECT_LE(voigt_function(A, beyond) / centre, static_cast<double>(LEVEL)) << "a=" << A << " level=" << LEVEL;
    }
  }
}

TEST(ExactVoigt, HalfWidthAtLevelOneIsTheCentre) {
  const BracketedHalfWidth hw = exact_voigt_halfwidth(1.0f, 50.0f, 0.5f);
  EXPECT_EQ(hw.HW, 0.0f);
  EXPECT_EQ(hw.bracket_width, 0.0f);
}

TEST(ExactVoigt, ZeroLevelAndZeroGaussianCoefficientDivideByZero) {
  // LEVEL = 0 divides by zero in the start formula (ln 0), GW = 0 in the last step (a width
  // over sqrt(0)); what follows such a fault may raise more flags, but division by zero comes
  // first and is the fault named.
  struct Case {
    float LEVEL, GW;
    FpFault fault;
  };
  for (const Case c : {Case{0.0f, 50.0f, FpFault::divide_by_zero}, Case{0.5f, 0.0f, FpFault::divide_by_zero},
                       Case{0.5f, 50.0f, FpFault::none}, Case{0.6931472f, 3e-4f, FpFault::none},
                       Case{1e-3f, 1e4f, FpFault::none}}) {
    for (const float A : {0.0f, 0.5f, 9.1f}) {
      std::feclearexcept(FE_ALL_EXCEPT);
      const BracketedHalfWidth hw = exact_voigt_halfwidth(c.LEVEL, c.GW, A);
      const int raised = std::fetestexcept(TRAPPED);
      EXPECT_EQ(fault_of_flags(raised), c.fault) << "level=" << c.LEVEL << " GW=" << c.GW << " a=" << A;
      if (c.fault == FpFault::none) {
        EXPECT_EQ(raised, 0) << "level=" << c.LEVEL << " GW=" << c.GW << " a=" << A;
      }
      if (c.LEVEL == 0.0f) {  // no solve from an infinite first guess
        EXPECT_EQ(hw.evaluations, 0);
        EXPECT_EQ(hw.HW, 0.0f);
      }
    }
  }
}

TEST(ExactVoigt, LibraryRaisesNoTrappedFlagFromZeroToHugeDampingAndDistance) {
  std::vector<double> values{0.0};
  for (int tenth = -3200; tenth <= 300; tenth += 5) values.push_back(std::pow(10.0, tenth / 10.0));
  std::feclearexcept(FE_ALL_EXCEPT);
  double sum = 0.0;
  for (const double a : values) {
    for (const double v : values) sum += voigt_function(a, v) + voigt_function(a, -v);
  }
  EXPECT_EQ(std::fetestexcept(TRAPPED), 0);
  EXPECT_TRUE(std::isfinite(sum));
}

TEST(ExactVoigt, ExtremeRealFieldsRaiseNoTrappedFlag) {
  // The largest |v| REAL fields give: (2 REAL_MAX) sqrt(REAL_MAX) over the smallest centre
  // value, that of a = REAL_MAX: about 1e97.
  const std::vector<float> X{-REAL_MAX, -1.0f, 0.0f, REAL_TINY, 1.0f, 5000.0f, REAL_MAX};
  std::vector<float> PROF(X.size());
  for (const float GW : {REAL_TINY, 1e-30f, 1.0f, 1e30f, REAL_MAX}) {
    for (const float A : {0.0f, REAL_TINY, 1.0f, 1e30f, REAL_MAX, -REAL_MAX}) {
      for (const float XC : {-REAL_MAX, 0.0f, 5000.0f, REAL_MAX}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        exact_voigt_profile(GW, A, X, XC, PROF);
        EXPECT_EQ(std::fetestexcept(TRAPPED), 0) << "GW=" << GW << " a=" << A << " XC=" << XC;
        for (const float p : PROF) EXPECT_TRUE(p >= 0.0f && p <= 1.0f) << p;
      }
      // The half width: a value too large for a REAL overflows when it is stored, as every
      // REAL result does; nothing else faults.
      for (const float LEVEL : {REAL_TINY, 0.5f, 0.99999994f}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const BracketedHalfWidth hw = exact_voigt_halfwidth(LEVEL, GW, A);
        const int expected = std::isinf(hw.HW) ? FE_OVERFLOW : 0;
        EXPECT_EQ(std::fetestexcept(TRAPPED), expected) << "GW=" << GW << " a=" << A << " level=" << LEVEL;
        EXPECT_GE(hw.HW, 0.0f);  // a tiny width underflows to 0, which is no fault
      }
    }
  }
}

TEST(ExactVoigt, OneAndTwoThreadsGiveTheSameBytes) {
  const float XC = 6562.8f;
  const std::vector<float> X = grid_around(XC, 0.003f, 5000);
  std::vector<float> one(X.size()), two(X.size(), -1.0f);
  exact_voigt_profile(20.0f, 0.7f, X, XC, one, SampleThreads{1});
  exact_voigt_profile(20.0f, 0.7f, X, XC, two, SampleThreads{2});
  EXPECT_EQ(std::memcmp(one.data(), two.data(), one.size() * sizeof(float)), 0);
}

TEST(ExactVoigt, WritesExactlyOneValuePerSampleGiven) {
  const float XC = 5000.0f;
  const std::vector<float> X{XC, XC + 0.1f, XC - 0.1f};
  std::vector<float> PROF(5, -7.0f);
  exact_voigt_profile(50.0f, 0.5f, std::span<const float>(X), XC, std::span<float>(PROF).first(3));
  EXPECT_EQ(PROF[0], 1.0f);
  EXPECT_EQ(PROF[1], PROF[2]);
  EXPECT_GT(PROF[1], 0.0f);
  EXPECT_LT(PROF[1], 1.0f);
  EXPECT_EQ(PROF[3], -7.0f);
  EXPECT_EQ(PROF[4], -7.0f);
}

}  // namespace
}  // namespace kest

// The limb-darkened rotation shape against independent values: an mpmath convolution at 40
// digits (tests/data/make_limb_darkened_reference.py) and its half widths, the closed-form
// kernel and Gaussian limits, the uniformly bright rotation-Gauss shape at eps = 0 and the
// area of the convolution; its symmetries, thread counts and floating-point flags.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/profiles/limb_darkened_line.hpp"
#include "engine/profiles/limb_darkened_rotation.hpp"
#include "engine/profiles/profiles.hpp"

namespace kest {
namespace {

using profiles::LimbDarkenedLine;

constexpr int TRAPPED = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
constexpr double PI = 3.14159265358979323846;
// The REAL rounding of a stored profile value: at most half a spacing, 2^-24 relative.
constexpr double REAL_ROUNDING = 0x1p-24;

// The lines of a table in tests/data without its '#' comments.
std::vector<std::string> table_lines(const std::string& name) {
  std::ifstream in(std::string(KEST_TEST_DATA) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

// A single-precision value from its decimal text, as the reference generator rounds it.
float single(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

struct ProfileRow {
  float VSINI, SIGMA, EPSILON, XC, X;
  double ratio;
};

std::vector<ProfileRow> profile_reference() {
  std::vector<ProfileRow> rows;
  for (const std::string& line : table_lines("limb_darkened_profile_reference.txt")) {
    std::istringstream in(line);
    std::string vsini, sigma, eps, xc, x;
    double ratio = 0.0;
    in >> vsini >> sigma >> eps >> xc >> x >> ratio;
    EXPECT_FALSE(in.fail()) << line;
    rows.push_back({single(vsini), single(sigma), single(eps), single(xc), single(x), ratio});
  }
  return rows;
}

TEST(LimbDarkened, ProfileFollowsTheIndependentConvolution) {
  const std::vector<ProfileRow> rows = profile_reference();
  ASSERT_GT(rows.size(), 100u);
  for (const ProfileRow& r : rows) {
    const LimbDarkenedLine line(r.VSINI, r.SIGMA, r.EPSILON, r.XC);
    const double distance = static_cast<double>(r.X) - static_cast<double>(r.XC);
    EXPECT_NEAR(line.ratio(distance) / r.ratio, 1.0, 1e-10)
        << "vsini " << r.VSINI << " sigma " << r.SIGMA << " eps " << r.EPSILON << " x " << r.X;
    const std::vector<float> X{r.X};
    std::vector<float> PROF(1);
    limb_darkened_profile(r.VSINI, r.SIGMA, r.EPSILON, X, r.XC, PROF);
    EXPECT_NEAR(static_cast<double>(PROF[0]) / r.ratio, 1.0, REAL_ROUNDING + 1e-10)
        << "vsini " << r.VSINI << " sigma " << r.SIGMA << " eps " << r.EPSILON << " x " << r.X;
  }
}

TEST(LimbDarkened, HalfWidthFollowsTheIndependentRoot) {
  const std::vector<std::string> lines = table_lines("limb_darkened_halfwidth_reference.txt");
  ASSERT_GT(lines.size(), 20u);
  for (const std::string& text : lines) {
    std::istringstream in(text);
    std::string level, vsini, sigma, eps, xc;
    double hw = 0.0;
    in >> level >> vsini >> sigma >> eps >> xc >> hw;
    ASSERT_FALSE(in.fail()) << text;
    const BracketedHalfWidth result = limb_darkened_halfwidth(
        single(level), single(vsini), single(sigma), single(eps), single(xc));
    // The bracket's middle lies within 0.5e-7 of the root; the REAL adds its rounding.
    EXPECT_NEAR(static_cast<double>(result.HW) / hw, 1.0, 0.5e-7 + REAL_ROUNDING) << text;
    EXPECT_LE(static_cast<double>(result.bracket_width), 1e-7 * hw) << text;
    EXPECT_GT(result.evaluations, 2) << text;
    EXPECT_LT(result.evaluations, 60) << text;
  }
}

// The kernel of a linearly limb-darkened disc over its value at the centre, straight from its
// definition.
double kernel_ratio(double x, double eps) {
  if (std::fabs(x) >= 1.0) return 0.0;
  const auto G = [eps](double u) {
    return 2.0 * (1.0 - eps) * std::sqrt(1.0 - u * u) + PI * eps / 2.0 * (1.0 - u * u);
  };
  return G(x) / G(0.0);
}

TEST(LimbDarkened, ZeroSigmaGivesTheKernelAndZeroRotationTheGaussian) {
  const float XC = 5000.0f;
  const double L = 5000.0 * (150.0 * static_cast<double>(3.3333333e-06f));  // 2.5 A
  const std::vector<double> fractions{0.0, 0.3, -0.7, 0.95, 0.999, 1.0, 1.2, -3.0};
  for (const float eps : {0.0f, 0.6f, 1.0f}) {
    const LimbDarkenedLine line(150.0f, 0.0f, eps, XC);
    EXPECT_EQ(line.rotation_half_width(), L);
    for (const double f : fractions) {
      const double expected = kernel_ratio(f, eps);
      const double got = line.ratio(f * L);
      if (expected == 0.0) {
        EXPECT_EQ(got, 0.0) << "x " << f << " eps " << eps;
      } else {
        EXPECT_NEAR(got / expected, 1.0, 1e-13) << "x " << f << " eps " << eps;
      }
    }
    // The kernel's density over the distance has area 1: G(x) / L.
    const double G0 = (2.0 * (1.0 - eps) + PI * eps / 2.0) / (PI * (1.0 - eps / 3.0));
    EXPECT_NEAR(line.density(0.3 * L) / (G0 * kernel_ratio(0.3, eps) / L), 1.0, 1e-13);
  }
  const float SIGMA = 0.3f;
  for (const float VSINI : {0.0f, -0.0f}) {
    const LimbDarkenedLine line(VSINI, SIGMA, 0.6f, XC);
    for (const double d : {0.0, 0.1, -0.45, 1.0, 2.5}) {
      const double z = d / static_cast<double>(SIGMA);
      EXPECT_NEAR(line.ratio(d) / std::exp(-z * z / 2.0), 1.0, 1e-14) << "d " << d;
      EXPECT_NEAR(line.density(d) * static_cast<double>(SIGMA) * std::sqrt(2.0 * PI) /
                      std::exp(-z * z / 2.0),
                  1.0, 1e-14);
    }
  }
}

TEST(LimbDarkened, UniformDiscGivesTheRotationGaussShape) {
  struct Case {
    float VSINI, SIGMA, XC;
  };
  // Broad Gaussians (B = 0.39 and 11.8) and a narrow one (B = 31.7).
  for (const Case c :
       {Case{10.0f, 0.3f, 5000.0f}, Case{50.0f, 0.05f, 5000.0f}, Case{150.0f, 0.05f, 4481.0f}}) {
    std::vector<float> X;
    for (int i = -150; i <= 150; ++i) X.push_back(c.XC + 0.02f * static_cast<float>(i));
    std::vector<float> limb_darkened(X.size()), rotgauss(X.size());
    limb_darkened_profile(c.VSINI, c.SIGMA, 0.0f, X, c.XC, limb_darkened);
    ROTGAUSS_PROFILE(c.VSINI, c.SIGMA, X, c.XC, rotgauss);
    for (std::size_t j = 0; j < X.size(); ++j) {
      EXPECT_NEAR(limb_darkened[j], rotgauss[j], 1e-6) << "vsini " << c.VSINI << " x " << X[j];
    }
  }
}

// The area under the density by the trapezoid rule on the whole line, from the centre out to
// where the profile is below 1e-60 (L + 12 sigma): for a function as smooth as the Gaussian
// makes it, with steps of sigma/4, the rule's error is far below 1e-12.
double density_area(const LimbDarkenedLine& line, double sigma) {
  const double h = sigma / 4.0;
  const double end = line.rotation_half_width() + 12.0 * sigma;
  double sum = 0.5 * line.density(0.0);
  for (double d = h; d <= end; d += h) sum += line.density(d);
  return 2.0 * h * sum;
}

TEST(LimbDarkened, AreaIsTheGaussiansTimesTheKernels) {
  struct Case {
    float VSINI, SIGMA, XC;
  };
  // B = 0.028 and 0.79 (broad, the parabola's series), 14.1 (broad, its closed form), 17.7 and
  // 566 (narrow).
  for (const Case c :
       {Case{1.0f, 0.5f, 6000.0f}, Case{20.0f, 0.3f, 5000.0f}, Case{120.0f, 0.1f, 5000.0f},
        Case{120.0f, 0.08f, 5000.0f}, Case{400.0f, 0.01f, 6000.0f}}) {
    for (const float eps : {0.0f, 0.6f, 1.0f}) {
      const LimbDarkenedLine line(c.VSINI, c.SIGMA, eps, c.XC);
      EXPECT_NEAR(density_area(line, c.SIGMA), 1.0, 1e-11)
          << "vsini " << c.VSINI << " sigma " << c.SIGMA << " eps " << eps;
    }
  }
}

TEST(LimbDarkened, EvenAboutTheCentreAndBlindToTheWidthsSigns) {
  const float XC = 4481.0f;
  const std::vector<float> offsets{0.25f, 1.5f, 2.2f, 2.3f, 3.0f};
  std::vector<float> X, mirrored;
  for (const float d : offsets) {
    X.push_back(XC + d);
    X.push_back(XC - d);
    mirrored.push_back(-(XC + d));
    mirrored.push_back(-(XC - d));
  }
  std::vector<float> reference(X.size());
  limb_darkened_profile(150.0f, 0.05f, 0.6f, X, XC, reference);
  for (std::size_t j = 0; j < X.size(); j += 2) EXPECT_EQ(reference[j], reference[j + 1]);
  struct Signs {
    float VSINI, SIGMA, XC;
  };
  for (const Signs s :
       {Signs{-150.0f, 0.05f, XC}, Signs{150.0f, -0.05f, XC}, Signs{-150.0f, -0.05f, -XC}}) {
    std::vector<float> PROF(X.size());
    limb_darkened_profile(s.VSINI, s.SIGMA, 0.6f, s.XC < 0.0f ? mirrored : X, s.XC, PROF);
    EXPECT_EQ(PROF, reference) << "vsini " << s.VSINI << " sigma " << s.SIGMA << " xc " << s.XC;
  }
}

TEST(LimbDarkened, EveryValueIsTheSameOnOneAndTwoThreads) {
  std::vector<float> X;
  for (int i = 0; i < 3000; ++i) X.push_back(4475.0f + 0.004f * static_cast<float>(i));
  const auto profiles = [&](int threads) {
    std::vector<float> narrow(X.size()), broad(X.size());
    limb_darkened_profile(150.0f, 0.05f, 0.6f, X, 4481.0f, narrow, SampleThreads{threads});
    limb_darkened_profile(20.0f, 0.3f, 0.6f, X, 4481.0f, broad, SampleThreads{threads});
    return std::make_pair(narrow, broad);
  };
  EXPECT_EQ(profiles(1), profiles(2));
}

TEST(LimbDarkened, ExtremeValuesRaiseNoTrappedFlag) {
  constexpr float tiny = std::numeric_limits<float>::denorm_min();
  constexpr float smallest_normal = std::numeric_limits<float>::min();
  constexpr float largest = std::numeric_limits<float>::max();
  const std::vector<float> widths{tiny, smallest_normal, 1e-3f, 1.0f, 150.0f, 1e20f, largest};
  const std::vector<float> centres{tiny, 1.0f, 4481.0f, -6562.8f, 1e30f, largest};
  const std::vector<float> levels{tiny, 1e-30f, 0.5f, 0.99999994f};
  for (const float eps : {0.0f, 0.6f, 1.0f}) {
    for (const float VSINI : widths) {
      for (const float SIGMA : widths) {
        for (const float XC : centres) {
          std::vector<float> X{XC, -XC, 0.0f, largest, -largest, std::nextafter(XC, largest)};
          for (const float d : {tiny, 1e-3f, 1.0f, 1e3f, 1e30f}) {
            X.push_back(XC + d);
            X.push_back(XC - d);
          }
          std::vector<float> PROF(X.size());
          std::feclearexcept(FE_ALL_EXCEPT);
          limb_darkened_profile(VSINI, SIGMA, eps, X, XC, PROF);
          // A half width beyond the REAL range overflows when it is stored (the next test).
          const LimbDarkenedLine line(VSINI, SIGMA, eps, XC);
          if (line.rotation_half_width() + 11.0 * line.gaussian_scale() < largest) {
            for (const float LEVEL : levels) limb_darkened_halfwidth(LEVEL, VSINI, SIGMA, eps, XC);
          }
          ASSERT_EQ(std::fetestexcept(TRAPPED), 0)
              << "vsini " << VSINI << " sigma " << SIGMA << " xc " << XC << " eps " << eps;
          for (const float p : PROF) {
            ASSERT_TRUE(p >= 0.0f && p <= 1.0f) << "vsini " << VSINI << " sigma " << SIGMA;
          }
        }
      }
    }
  }
}

TEST(LimbDarkened, HalfWidthBeyondTheRealRangeOverflows) {
  constexpr float largest = std::numeric_limits<float>::max();
  std::feclearexcept(FE_ALL_EXCEPT);
  const BracketedHalfWidth fits = limb_darkened_halfwidth(0.5f, 1.0f, largest / 4.0f, 0.6f, 1.0f);
  EXPECT_EQ(std::fetestexcept(TRAPPED), 0);
  EXPECT_NEAR(static_cast<double>(fits.HW) /
                  (static_cast<double>(largest / 4.0f) * std::sqrt(2.0 * std::log(2.0))),
              1.0, 1e-6);
  limb_darkened_halfwidth(0.5f, 1.0f, largest, 0.6f, 1.0f);
  EXPECT_EQ(std::fetestexcept(TRAPPED), FE_OVERFLOW);
}

TEST(LimbDarkened, BothWidthsZeroDivideByZeroAndLeaveASpike) {
  const float XC = 4481.0f;
  const std::vector<float> X{XC, XC + 0.01f, XC - 3.0f};
  for (const bool with_samples : {false, true}) {
    std::vector<float> PROF(X.size(), -1.0f);
    const std::size_t count = with_samples ? X.size() : 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    limb_darkened_profile(0.0f, 0.0f, 0.6f, std::span<const float>(X).first(count), XC,
                          std::span<float>(PROF).first(count));
    EXPECT_EQ(std::fetestexcept(TRAPPED), FE_DIVBYZERO) << "samples " << with_samples;
    if (with_samples) {
      EXPECT_EQ(PROF, (std::vector<float>{1.0f, 0.0f, 0.0f}));
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  const BracketedHalfWidth spike = limb_darkened_halfwidth(0.5f, 150.0f, 0.0f, 0.6f, 0.0f);
  EXPECT_EQ(std::fetestexcept(TRAPPED), FE_DIVBYZERO);
  EXPECT_EQ(spike.HW, 0.0f);
}

// A level of 0 (a record of kind S before any absorption or emission) is a division by zero, as
// the start formulas of the V and M solvers make it: main10 ends the run there; nothing is solved.
TEST(LimbDarkened, LevelZeroDividesByZero) {
  for (const float SIGMA : {0.05f, 0.0f}) {
    std::feclearexcept(FE_ALL_EXCEPT);
    const BracketedHalfWidth result = limb_darkened_halfwidth(0.0f, 150.0f, SIGMA, 0.6f, 4481.0f);
    EXPECT_EQ(std::fetestexcept(TRAPPED), FE_DIVBYZERO) << "sigma " << SIGMA;
    EXPECT_EQ(result.evaluations, 0) << "sigma " << SIGMA;
  }
}

}  // namespace
}  // namespace kest

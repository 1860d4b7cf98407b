// The pixel rounding, the continuum polynomial's rounding of t, and the disc-line look-up.
#include <gtest/gtest.h>

#include <vector>

#include "engine/continuum.hpp"
#include "engine/disc_line.hpp"
#include "engine/scales.hpp"

namespace kest {
namespace {

TEST(NearestPixel, RoundsHalvesAwayFromZero) {
  struct Case {
    double v;
    std::int32_t pixel;
  };
  const Case cases[] = {{2.5, 3},    {-2.5, -3},  {2.49, 2},  {-0.5, -1},
                        {0.0, 0},    {0.49, 0},   {-0.49, 0}, {2147483647.4, 2147483647},
                        {-2147483648.4, -2147483647 - 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(nearest_pixel(c.v).status, PixelConversion::Status::ok) << c.v;
    EXPECT_EQ(nearest_pixel(c.v).pixel, c.pixel) << c.v;
  }
}

TEST(NearestPixel, OutsideTheIntegerRangeComesBackAsItsStatus) {
  for (const double v : {2147483647.5, -2147483648.5, 1e30, -1e30}) {
    EXPECT_EQ(nearest_pixel(v).status, PixelConversion::Status::outside_integer_range) << v;
  }
}

TEST(Continuum, TheFirstProductTakesTUnrounded) {
  // t = 6500 * 0.001f = 6.5000003087..., which rounds to the REAL 6.5000005. With C3 = 1e6 and
  // C2 = -6.5e6 the unrounded t leaves 0.3087334 before the two products by the REAL t:
  // 13.043988. Taking the REAL t in the first product too would give 20.146374.
  EXPECT_FLOAT_EQ(continuum_at({0.0f, 0.0f, -6.5e6f, 1e6f}, 6500.0f), 13.043988f);
  // The coefficients refer to the wavelength in thousands.
  EXPECT_EQ(continuum_at({0.0f, 1.0f, 0.0f, 0.0f}, 500.0f), 0.5f);
  EXPECT_EQ(continuum_at({2.0f, 0.0f, 0.0f, 0.0f}, 6563.0f), 2.0f);
}

double lookup(const std::vector<float>& x, const std::vector<float>& y, float at) {
  return DISC_LOOKUP(at, x, y);
}

TEST(DiscLookup, InterpolatesInsideAndIsZeroOutside) {
  const std::vector<float> x = {1, 2, 4}, y = {10, 20, 0};
  struct Case {
    float at;
    double value;
  };
  const Case cases[] = {{0.5f, 0}, {1, 10}, {1.5f, 15}, {2, 20}, {3, 10}, {4, 0}, {5, 0}};
  for (const Case& c : cases) EXPECT_EQ(lookup(x, y, c.at), c.value) << c.at;
}

TEST(DiscLookup, AOneEntryTableHasAValueAtItsAbscissaOnly) {
  EXPECT_EQ(lookup({3}, {7}, 3.0f), 7.0);
  EXPECT_EQ(lookup({3}, {7}, 2.9f), 0.0);
  EXPECT_EQ(lookup({3}, {7}, 3.1f), 0.0);
}

TEST(DiscLookup, AnUnsortedTableStaysInsideItsEntries) {
  // x = 2 is below the second abscissa 5: the interval from 1 to 5 serves.
  EXPECT_EQ(lookup({1, 5, 3}, {0, 8, 100}, 2.0f), 2.0);
  // x = 4 lies beyond the last entry (3), although below the largest abscissa.
  EXPECT_EQ(lookup({1, 5, 3}, {0, 8, 100}, 4.0f), 0.0);
  EXPECT_EQ(lookup({1, 5, 3}, {0, 8, 100}, 3.0f), 100.0);
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// In an ascending table (repeated abscissae included) the disc-line pass finds the interval by
// bisection: the same interval, so the same value, as the linear look-up.
TEST(DiscLinePass, AnAscendingTableGivesTheLinearLookUpsValues) {
  DiscLine disc;
  disc.DISC_MODE.assign("1");
  disc.DISC_X = {1.0f, 2.0f, 2.0f, 3.0f, 3.5f, 3.5f, 3.5f, 5.0f, 8.0f};
  disc.DISC_Y = {0.0f, 4.0f, 6.0f, 1.0f, 2.0f, 3.0f, 9.0f, 7.0f, 0.0f};
  disc.DISC_SHIFT = 0.25;
  disc.DISC_SCALE = 1.5;
  std::vector<float> X, expected;
  for (int i = 0; i <= 400; ++i) {
    const float x = 0.5f + 0.02f * float(i);
    X.push_back(x);
    const float shifted = float(double(x) - disc.DISC_SHIFT);
    expected.push_back(float(1.0 + DISC_LOOKUP(shifted, disc.DISC_X, disc.DISC_Y) * disc.DISC_SCALE));
  }
  for (const float a : disc.DISC_X) {  // on the abscissae themselves
    X.push_back(float(double(a) + disc.DISC_SHIFT));
    expected.push_back(float(1.0 + DISC_LOOKUP(a, disc.DISC_X, disc.DISC_Y) * disc.DISC_SCALE));
  }
  std::vector<float> MODEL(X.size(), 1.0f);
  add_disc_line(disc, X, MODEL);
  EXPECT_EQ(MODEL, expected);
}

}  // namespace
}  // namespace kest

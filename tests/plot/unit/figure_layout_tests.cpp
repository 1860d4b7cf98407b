// The layout arithmetic of the figure and the choice of picture format by extension.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "outputs/figure/figure_layout.hpp"
#include "outputs/figure/picture_format.hpp"

namespace kest::figure {
namespace {

TEST(FigureLayout, MarginsPlaceTheDataBetweenTheGivenFractionsOfTheAxis) {
  // Data 0 to 8 with a tenth below and a tenth above: the axis spans 10, from -1 to 9.
  const Range r = with_margins({0, 8}, 0.1, 0.1);
  EXPECT_DOUBLE_EQ(r.low, -1);
  EXPECT_DOUBLE_EQ(r.high, 9);
  // Room for labels above: data 0 to 5 in the lower half of the axis and a tenth below it.
  const Range top = with_margins({0, 5}, 0.1, 0.4);
  EXPECT_DOUBLE_EQ(top.low, -1);
  EXPECT_DOUBLE_EQ(top.high, 9);
}

TEST(FigureLayout, AnEmptyRangeIsWidenedAroundItsValue) {
  const Range zero = widened_if_empty({0, 0});
  EXPECT_DOUBLE_EQ(zero.low, -1);
  EXPECT_DOUBLE_EQ(zero.high, 1);
  const Range flat = widened_if_empty({-200, -200});
  EXPECT_DOUBLE_EQ(flat.low, -220);
  EXPECT_DOUBLE_EQ(flat.high, -180);
  const Range wide = widened_if_empty({1, 3});
  EXPECT_DOUBLE_EQ(wide.low, 1);
  EXPECT_DOUBLE_EQ(wide.high, 3);
}

TEST(FigureLayout, RangesCoverEverySeries) {
  const std::vector<double> a{3, -2, 5}, b{7}, c{-4, 0};
  const Range r = range_of({&a, &b, &c});
  EXPECT_EQ(r.low, -4);
  EXPECT_EQ(r.high, 7);
}

TEST(FigureLayout, TheResidualAxisIsSymmetricAboutZero) {
  const Range r = symmetric_about_zero({0.5, -2.0, 1.0}, 0.05);
  EXPECT_DOUBLE_EQ(r.low, -2.1);
  EXPECT_DOUBLE_EQ(r.high, 2.1);
  const Range perfect = symmetric_about_zero({0.0, 0.0}, 0.05);
  EXPECT_DOUBLE_EQ(perfect.low, -1);
  EXPECT_DOUBLE_EQ(perfect.high, 1);
}

struct RowsCase {
  std::string name;
  std::vector<Range> extents;
  int rows;
  std::vector<int> expected;
};

class LabelRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(LabelRows, OverlappingLabelsGoToTheNextFreeRow) {
  EXPECT_EQ(label_rows(GetParam().extents, GetParam().rows), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelRows,
    ::testing::Values(
        RowsCase{"Apart", {{0, 1}, {2, 3}, {4, 5}}, 3, {0, 0, 0}},
        RowsCase{"Touching", {{0, 1}, {1, 2}}, 3, {0, 1}},
        RowsCase{"Stacked", {{0, 2}, {1, 3}, {1.5, 3.5}, {4, 5}}, 3, {0, 1, 2, 0}},
        // More overlapping labels than rows: the row that ends furthest left is shared.
        RowsCase{"Crowded", {{0, 2}, {0.5, 3}, {1, 4}, {1.2, 5}}, 3, {0, 1, 2, 0}},
        RowsCase{"OneRow", {{0, 2}, {1, 3}}, 1, {0, 0}},
        RowsCase{"None", {}, 3, {}}),
    [](const auto& info) { return info.param.name; });

TEST(FigureLayout, RowsKeepApartOnlyWhenNoRowHoldsTwoLabelsThatMeet) {
  EXPECT_TRUE(rows_keep_apart({{0, 1}, {2, 3}}, {0, 0}));
  EXPECT_TRUE(rows_keep_apart({{0, 2}, {1, 3}}, {0, 1}));
  // label_rows shares a row when it runs out of rows, and touching labels meet.
  const std::vector<Range> crowded{{0, 2}, {0.5, 3}, {1, 4}, {1.2, 5}};
  EXPECT_FALSE(rows_keep_apart(crowded, label_rows(crowded, 3)));
  EXPECT_TRUE(rows_keep_apart(crowded, label_rows(crowded, 4)));
  EXPECT_FALSE(rows_keep_apart({{0, 1}, {1, 2}}, {0, 0}));
  EXPECT_TRUE(rows_keep_apart({}, {}));
}

struct SpreadCase {
  std::string name;
  std::vector<double> centres, widths;
  double gap;
  Range bounds;
  std::vector<double> expected;  // empty with fits false: no room
  bool fits = true;
};

class SpreadLabels : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SpreadLabels, MoveAsLittleAsTheyMustToKeepApartInsideTheBounds) {
  const SpreadCase& c = GetParam();
  const auto placed = spread_labels(c.centres, c.widths, c.gap, c.bounds);
  ASSERT_EQ(placed.has_value(), c.fits);
  if (!c.fits) return;
  ASSERT_EQ(placed->size(), c.expected.size());
  for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR((*placed)[i], c.expected[i], 1e-12) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadLabels,
    ::testing::Values(
        SpreadCase{"ApartStayPut", {10, 50}, {4, 4}, 1, {0, 100}, {10, 50}},
        // Two labels of one centre 6 apart (4 wide, gap 2) share the shift: 3 each way.
        SpreadCase{"OneCentre", {50, 50}, {4, 4}, 2, {0, 100}, {47, 53}},
        SpreadCase{"ThreeOfOneCentre", {50, 50, 50}, {2, 2, 2}, 0, {0, 100}, {48, 50, 52}},
        // Two overlapping by 2 each move 1; the third, apart, stays.
        SpreadCase{"PairAndAStranger", {10, 12, 40}, {4, 4, 4}, 0, {0, 100}, {9, 13, 40}},
        // Centred on 0 they would start at -5; the bound puts the first label's left edge at 0.
        SpreadCase{"AgainstTheLeftBound", {0, 0}, {4, 4}, 2, {0, 100}, {2, 8}},
        SpreadCase{"AgainstTheRightBound", {100, 100}, {4, 4}, 2, {0, 100}, {92, 98}},
        // Labels and gaps exactly as wide as the bounds fill them.
        SpreadCase{"ExactlyFull", {50, 50, 50}, {10, 10, 10}, 5, {0, 40}, {5, 20, 35}},
        SpreadCase{"TooWide", {50, 50, 50}, {40, 40, 40}, 1, {0, 100}, {}, false},
        SpreadCase{"None", {}, {}, 1, {0, 100}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(SpreadLabelsAtRandom, KeepOrderGapsAndBoundsAndStayWhereTheyFit) {
  std::mt19937 random(20261212);
  std::uniform_real_distribution<double> where(0, 1000), wide(1, 30);
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t n = 1 + random() % 20;
    std::vector<double> centres(n), widths(n);
    for (double& c : centres) c = where(random);
    std::sort(centres.begin(), centres.end());
    for (double& w : widths) w = wide(random);
    const double gap = 2;
    const auto placed = spread_labels(centres, widths, gap, {0, 1000});
    double needed = gap * double(n - 1);
    for (double w : widths) needed += w;
    ASSERT_EQ(placed.has_value(), needed <= 1000) << trial;
    if (!placed) continue;
    EXPECT_GE((*placed)[0] - widths[0] / 2, -1e-9) << trial;
    EXPECT_LE(placed->back() + widths.back() / 2, 1000 + 1e-9) << trial;
    bool overlapping = false;
    for (std::size_t i = 1; i < n; ++i) {
      EXPECT_GE((*placed)[i] - (*placed)[i - 1], (widths[i] + widths[i - 1]) / 2 + gap - 1e-9) << trial << " " << i;
      overlapping = overlapping || centres[i] - centres[i - 1] < (widths[i] + widths[i - 1]) / 2 + gap;
    }
    const bool inside = centres[0] - widths[0] / 2 >= 0 && centres.back() + widths.back() / 2 <= 1000;
    if (!overlapping && inside) {
      EXPECT_EQ(*placed, centres) << trial;
    }
  }
}

struct TicksCase {
  std::string name;
  Range range;
  int most;
  double step;
  int power_of_ten, decimals;
  std::vector<std::string> numbers;  // as shown
};

class AxisTicksChoice : public ::testing::TestWithParam<TicksCase> {};

TEST_P(AxisTicksChoice, TheFinestRoundStepWithinTheMostLabels) {
  const TicksCase& c = GetParam();
  const AxisTicks t = axis_ticks(c.range, c.most);
  EXPECT_DOUBLE_EQ(t.step, c.step);
  EXPECT_EQ(t.power_of_ten, c.power_of_ten);
  EXPECT_EQ(t.decimals, c.decimals);
  std::vector<std::string> numbers;
  for (double v : t.values) numbers.push_back(tick_text(v, t));
  EXPECT_EQ(numbers, c.numbers);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AxisTicksChoice,
    ::testing::Values(
        // Steps 50, 20, 10 hold 3, 8 and 17 numbers: 20 is the finest within 10.
        TicksCase{"HalphaWindow", {6480.0382, 6649.979}, 10, 20, 0, 0,
                  {"6500", "6520", "6540", "6560", "6580", "6600", "6620", "6640"}},
        TicksCase{"LineCore", {6562, 6563.5}, 10, 0.2, 0, 1,
                  {"6562.0", "6562.2", "6562.4", "6562.6", "6562.8", "6563.0", "6563.2", "6563.4"}},
        // Beyond 10^6 or below 10^-2 the numbers leave out a power of ten.
        TicksCase{"FluxOfAWhiteDwarf", {1.0e-14, 1.9e-14}, 8, 2e-15, -14, 1, {"1.0", "1.2", "1.4", "1.6", "1.8"}},
        TicksCase{"Counts", {2e6, 3e6}, 6, 2e5, 6, 1, {"2.0", "2.2", "2.4", "2.6", "2.8", "3.0"}},
        // Zero shows as "0.00", never "-0.00".
        TicksCase{"ResidualAboutZero", {-0.044, 0.044}, 5, 0.02, 0, 2, {"-0.04", "-0.02", "0.00", "0.02", "0.04"}},
        TicksCase{"FewLabels", {0, 3000}, 8, 500, 0, 0, {"0", "500", "1000", "1500", "2000", "2500", "3000"}},
        // Step 0.1 would number 11 ticks, both ends included.
        TicksCase{"BothEndsOnTicks", {1.5, 2.5}, 10, 0.2, 0, 1, {"1.6", "1.8", "2.0", "2.2", "2.4"}},
        // An empty range is widened as the axis is: 5 becomes 4.5 to 5.5.
        TicksCase{"Flat", {5, 5}, 10, 0.2, 0, 1, {"4.6", "4.8", "5.0", "5.2", "5.4"}}),
    [](const auto& info) { return info.param.name; });

TEST(AxisTicksAtAnyWindow, TheWavelengthAxisNumbersFourToTenTicks) {
  // Windows from a thousandth of an Angstrom to ten thousand, at optical and infrared
  // wavelengths, in steps of a tenth of a decade and at awkward starts.
  for (double centre : {3933.66, 6562.8, 10830.0, 21655.0}) {
    for (double span = 1e-3; span < 1e4; span *= std::pow(10.0, 0.1)) {
      for (double start : {0.0, 0.37, 0.5}) {
        const Range window{centre - span * (0.5 + start), centre + span * (0.5 - start)};
        const AxisTicks t = axis_ticks(window, 10);
        EXPECT_GE(t.values.size(), 4u) << centre << " " << span << " " << start;
        EXPECT_LE(t.values.size(), 10u) << centre << " " << span << " " << start;
        for (double v : t.values) {
          EXPECT_GE(v, window.low - 1e-9 * span);
          EXPECT_LE(v, window.high + 1e-9 * span);
        }
      }
    }
  }
}

TEST(AxisTicksAtAnyWindow, ANonFiniteRangeHasNoTicks) {
  EXPECT_TRUE(axis_ticks({0, INFINITY}, 10).values.empty());
  EXPECT_TRUE(axis_ticks({NAN, 1}, 10).values.empty());
}

TEST(PictureFormat, TheExtensionChoosesTheFormatInAnyCase) {
  EXPECT_EQ(picture_format_of("figure.png"), PictureFormat::png);
  EXPECT_EQ(picture_format_of("a/b/Fit.PDF"), PictureFormat::pdf);
  EXPECT_EQ(picture_format_of("x.Svg"), PictureFormat::svg);
  for (const char* refused : {"figure.jpg", "figure", "png", ".png", "dir/.svg", "figure.png/", "figure.png.txt"}) {
    EXPECT_FALSE(picture_format_of(refused).has_value()) << refused;
  }
}

}  // namespace
}  // namespace kest::figure

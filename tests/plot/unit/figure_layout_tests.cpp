// The layout arithmetic of the figure and the choice of picture format by extension.
#include <gtest/gtest.h>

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

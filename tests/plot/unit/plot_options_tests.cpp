// The command line of main10-plot: what each accepted form of the options sets. Refused
// arguments are tested on the real command (tests/plot/run).
#include <gtest/gtest.h>

#include "commands/plot/plot_options.hpp"
#include "errors/command_error.hpp"

namespace kest::plot {
namespace {

using figure::PictureFormat;

// Parsing an empty argument list gives the defaults every other case starts from.
TEST(PlotOptions, DefaultsAreAPngOfTheObservedScaleWithoutWindow) {
  const PlotOptions o = parse_plot_options({});
  EXPECT_FALSE(o.help);
  EXPECT_EQ(o.output, "figure.png");
  EXPECT_EQ(o.format, PictureFormat::png);
  EXPECT_FALSE(o.window);
  EXPECT_EQ(o.scale, FluxScale::observed);
  EXPECT_EQ(o.size.width, 1200);
  EXPECT_EQ(o.size.height, 800);
  EXPECT_FALSE(o.title);
  EXPECT_FALSE(o.force);
}

// One accepted command line and every value it is expected to leave in PlotOptions; options a case
// does not give must come out at their defaults.
struct AcceptedCase {
  std::vector<std::string> arguments;
  std::string output;
  PictureFormat format;
  double window_low, window_high;  // both 0: no window
  FluxScale scale;
  int width, height;
};

class AcceptedOptions : public ::testing::TestWithParam<AcceptedCase> {};

// The format follows the output's extension without regard to case, as "fit.SVG" giving svg shows.
TEST_P(AcceptedOptions, SetWhatTheySay) {
  const AcceptedCase& c = GetParam();
  const PlotOptions o = parse_plot_options(c.arguments);
  EXPECT_EQ(o.output, c.output);
  EXPECT_EQ(o.format, c.format);
  // ASSERT rather than EXPECT, so that a missing window stops the case before it is dereferenced
  // below.
  ASSERT_EQ(o.window.has_value(), c.window_low != 0 || c.window_high != 0);
  if (o.window) {
    EXPECT_EQ(o.window->low, c.window_low);
    EXPECT_EQ(o.window->high, c.window_high);
  }
  EXPECT_EQ(o.scale, c.scale);
  EXPECT_EQ(o.size.width, c.width);
  EXPECT_EQ(o.size.height, c.height);
}

// Each option is accepted both as "--name value" and as "--name=value"; window ends are read as
// numbers, so "1e1" gives 10 and a leading "-" after "=" is a negative end.
INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptedOptions,
    ::testing::Values(
        AcceptedCase{{"--output", "a/fit.pdf"}, "a/fit.pdf", PictureFormat::pdf, 0, 0, FluxScale::observed, 1200, 800},
        AcceptedCase{{"--output=fit.SVG"}, "fit.SVG", PictureFormat::svg, 0, 0, FluxScale::observed, 1200, 800},
        AcceptedCase{{"--window", "6540.5:6590"}, "figure.png", PictureFormat::png, 6540.5, 6590, FluxScale::observed, 1200, 800},
        AcceptedCase{{"--window=-5:1e1"}, "figure.png", PictureFormat::png, -5, 10, FluxScale::observed, 1200, 800},
        AcceptedCase{{"--scale", "model"}, "figure.png", PictureFormat::png, 0, 0, FluxScale::model_flux, 1200, 800},
        AcceptedCase{{"--scale=observed"}, "figure.png", PictureFormat::png, 0, 0, FluxScale::observed, 1200, 800},
        AcceptedCase{{"--size", "200x4000"}, "figure.png", PictureFormat::png, 0, 0, FluxScale::observed, 200, 4000},
        // A later option of the same name replaces an earlier one.
        AcceptedCase{{"--size=640x480", "--scale", "model", "--size", "800x600", "--output", "x.png"},
                     "x.png", PictureFormat::png, 0, 0, FluxScale::model_flux, 800, 600}));

// The title is stored exactly as given, with no escaping of "_", "^" or braces, and "--title" with
// no value after it is refused.
TEST(PlotOptions, TheTitleIsTakenAsGivenEvenEmptyAndTheLaterOneCounts) {
  EXPECT_EQ(parse_plot_options({"--title", "HD 116608: H_alpha ^ {x}"}).title, "HD 116608: H_alpha ^ {x}");
  EXPECT_EQ(parse_plot_options({"--title="}).title, "");
  EXPECT_EQ(parse_plot_options({"--title", "first", "--title=second"}).title, "second");
  EXPECT_THROW(parse_plot_options({"--title"}), CommandError);
}

// "--force" is a flag: giving it a value with "=" is refused.
TEST(PlotOptions, ForceTakesNoValue) {
  EXPECT_TRUE(parse_plot_options({"--scale", "model", "--force"}).force);
  EXPECT_THROW(parse_plot_options({"--force=yes"}), CommandError);
}

TEST(PlotOptions, HelpIsRecognisedAmongOtherOptions) {
  // "--help" and "-h" set help even when other options come before them.
  EXPECT_TRUE(parse_plot_options({"--scale", "model", "--help"}).help);
  EXPECT_TRUE(parse_plot_options({"-h"}).help);
}

// 200x4000 is accepted above while 199 wide and 4001 high are refused, so these sizes sit just
// past the bounds; a third part, zero and a negative width are refused too.
TEST(PlotOptions, SizesJustOutsideTheLimitsAreRefused) {
  for (const char* size : {"199x800", "1200x4001", "0x0", "-1200x800", "1200x800x2"}) {
    EXPECT_THROW(parse_plot_options({"--size", size}), CommandError) << size;
  }
}

// Each window needs two ends, the first below the second, both finite; "1e999" lies beyond the
// range of a double and is refused like "inf".
TEST(PlotOptions, WindowsWithoutTwoFiniteIncreasingEndsAreRefused) {
  for (const char* window : {"6500:6500", "6500:", ":6600", "inf:6600", "6500:nan", "6500:6600:6700", "1e999:2e999"}) {
    EXPECT_THROW(parse_plot_options({"--window", window}), CommandError) << window;
  }
}

}  // namespace
}  // namespace kest::plot

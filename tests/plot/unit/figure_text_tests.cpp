// Texts for giza: a file's words shown as they are, and the axis labels with their power of
// ten and unit.
#include <gtest/gtest.h>

#include "outputs/figure/figure_text.hpp"

namespace kest::figure {
namespace {

struct LiteralCase {
  std::string name;
  std::string text;
  std::string markup;
};

class LiteralText : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralText, ShowsTheTextAsItIs) { EXPECT_EQ(literal_text(GetParam().text), GetParam().markup); }

INSTANTIATE_TEST_SUITE_P(
    Cases, LiteralText,
    ::testing::Values(
        LiteralCase{"Plain", "HD 116608 (A1 V), 10^-17? no: 1.0E-17 erg/cm/s/Ang", "HD 116608 (A1 V), 10\\^-17? no: 1.0E-17 erg/cm/s/Ang"},
        // giza would lower the character after "_" and raise the one after "^".
        LiteralCase{"SubscriptAndSuperscript", "sdss_0390.fits erg/cm^2", "sdss\\_0390.fits erg/cm\\^2"},
        LiteralCase{"BracesAndBackslash", "{a}\\b", "\\{a\\}\\\\b"},
        LiteralCase{"AngstromLetterAndSign", "erg/s/cm2/\xc3\x85 and \xe2\x84\xab", "erg/s/cm2/\\A and \\A"},
        LiteralCase{"MicronsLambdaSigma", "\xc2\xb5m \xce\xbcm \xce\xbb \xcf\x83", "\\gmm \\gmm \\gl \\gs"},
        // Any other character outside ASCII is one "?", a stray or cut byte too.
        LiteralCase{"OtherCharacters", "Vega \xce\xb1 Lyr\xc3\xa9", "Vega ? Lyr?"},
        LiteralCase{"StrayBytes", "a\xff" "b\xc3", "a?b?"},
        LiteralCase{"ControlBytes", "a\tb\r\n", "a?b??"}),
    [](const auto& info) { return info.param.name; });

TEST(AxisLabel, NamesThePowerOfTenAndTheUnitInParentheses) {
  EXPECT_EQ(axis_label("model flux", 0, ""), "model flux");
  EXPECT_EQ(axis_label("flux", 0, "erg/s/cm2/\\A"), "flux (erg/s/cm2/\\A)");
  EXPECT_EQ(axis_label("flux", -14, "erg/s/cm2/\\A"), "flux (10^{-14} erg/s/cm2/\\A)");
  EXPECT_EQ(axis_label("obs. - model", 6, ""), "obs. - model (10^{6})");
}

}  // namespace
}  // namespace kest::figure

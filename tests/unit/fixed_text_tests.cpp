/*
 * Checks the fixed-length text helpers. Comparison treats the shorter text as padded with blanks,
 * but a zero byte still counts as a character. Assignment cuts a text to its length or fills it
 * out with blanks.
 */
#include <gtest/gtest.h>

#include "engine/fixed_text.hpp"

namespace kest {
namespace {

TEST(FixedText, ComparisonFillsTheShorterWithBlanks) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"R", "R", true},     {"R", "R  ", true},   {"R ", "R", true},    {"", "   ", true},
      {"R", "r", false},    {"R", " R", false},   {"AB", "A", false},   {std::string_view("A\0", 2), "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_equal(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

TEST(FixedText, AssignmentCutsOrFillsWithBlanks) {
  Text<3> t;
  EXPECT_EQ(t.view(), std::string_view("\0\0\0", 3)) << "a text starts as zero bytes";
  t.assign("ABCDE");
  EXPECT_EQ(t.view(), "ABC");
  t.assign("X");
  EXPECT_EQ(t.view(), "X  ");
  // == compares with blank filling, so "X" equals the stored "X  ".
  EXPECT_TRUE(t == "X");
  EXPECT_FALSE(t == "Y");
}

}  // namespace
}  // namespace kest

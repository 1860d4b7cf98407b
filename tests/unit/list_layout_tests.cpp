// The records of one list-directed write statement.
#include "record_io/list_layout.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kest {
namespace {

// Keeps every record handed to it, in the order the layout emits them.
class CollectedRecords final : public RecordSink {
 public:
  // emplace_back builds a std::string from the view, so each record stays intact after record()
  // returns.
  void record(std::string_view text) override { records.emplace_back(text); }
  std::vector<std::string> records;
};

// Runs one write statement through a fresh sink. Taking the vector by value lets a braced list of
// INTEGERs, REALs and texts convert to WriteItems at the call.
std::vector<std::string> lay_out(std::vector<WriteItem> items) {
  CollectedRecords sink;
  lay_out_records(items, sink);
  return sink.records;
}

// name only labels a failing case; records is the full expected sequence, so the count of records
// is checked too.
struct LayoutCase {
  const char* name;
  std::vector<WriteItem> items;
  std::vector<std::string> records;
};

void expect_layouts(const std::vector<LayoutCase>& cases) {
  for (const LayoutCase& c : cases) EXPECT_EQ(lay_out(c.items), c.records) << c.name;
}

// Texts of given lengths; the items refer to them, so they live as long as the tests.
const std::string TWO_BLANKS = "  ";
// A67 and A68 straddle the point where an 11-column INTEGER still fits after the text. X78 and X79
// straddle the 79 text columns behind the line-control blank, and Y200 spans three records.
const std::string A67(67, 'a');
const std::string A68(68, 'a');
const std::string X78(78, 'x');
const std::string X79(79, 'x');
const std::string Y200(200, 'y');
// 100 characters with the a/b boundary at 60, so the split at 68 falls inside the b run and the
// expected records show which characters moved on.
const std::string A60_B40 = std::string(60, 'a') + std::string(40, 'b');

// Concatenates parts of an expected record.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string result;
  for (std::string_view part : parts) result.append(part);
  return result;
}

// The item holds only a view, so the string must outlive it; the texts above are globals for that
// reason.
WriteItem text_item(const std::string& text) { return WriteItem(std::string_view(text)); }

// A number's right-aligned field (INTEGER 12 columns, REAL 16) starts with its own blank, so a
// record opening with a number needs no extra line-control blank, while one opening with text gets
// one. A number right after text drops its separating blank, e.g. INTEGER 11 and REAL 15 columns.
// With no items, one record of a single blank is still written.
TEST(ListLayout, WorkedRecords) {
  expect_layouts({
      {"one INTEGER", {1234}, {"        1234"}},
      {"three INTEGERs", {1234, -56, 7}, {"        1234         -56           7"}},
      {"four REALs",
       {4861.33f, 0.0012345f, -1.5E+07f, 0.0f},
       {"     4861.330000    1.234500E-03   -1.500000E+07    0.000000E+00"}},
      {"text then INTEGER", {"LINE ", 7}, {" LINE           7"}},
      {"INTEGER between texts",
       {"NO converge after ", 100, " iterations"},
       {" NO converge after         100 iterations"}},
      {"texts between REALs",
       {0.09853f, text_item(TWO_BLANKS), 0.000234f},
       {"    9.853000E-02     2.340000E-04"}},
      {"text alone", {"ERROR REPORT"}, {" ERROR REPORT"}},
      {"INTEGER then REAL", {3, 1.0f}, {"           3        1.000000"}},
      {"two texts run together", {"AB", "CD"}, {" ABCD"}},
      {"text kept with its blanks", {"  X  "}, {"   X  "}},
      {"no items", {}, {" "}},
  });
}

// A record holds 80 columns: six INTEGERs take 72, and a seventh would need 84, so it opens the
// next record.
TEST(ListLayout, NumbersThatDoNotFitStartTheNextRecord) {
  expect_layouts({
      {"seven INTEGERs",
       {1, 2, 3, 4, 5, 6, 7},
       {"           1           2           3           4           5           6",
        "           7"}},
      {"eight INTEGERs: the one after the break is separated again",
       {1, 2, 3, 4, 5, 6, 7, 8},
       {"           1           2           3           4           5           6",
        "           7           8"}},
      {"five REALs",
       {1.0f, 2.0f, 3.0f, 4.0f, 5.0f},
       {"        1.000000        2.000000        3.000000        4.000000",
        "        5.000000"}},
      // After 67 text columns an INTEGER (11) fits the 12 left, after 68 it does not fit the 11.
      {"INTEGER fits after 67 text columns",
       {text_item(A67), 9},
       {joined({" ", A67, "          9"})}},
      {"INTEGER does not fit after 68 text columns",
       {text_item(A68), 9},
       {joined({" ", A68}), "           9"}},
  });
  // Records are not padded to 80: the broken statement gives 72 and 12 characters.
  EXPECT_EQ(lay_out({1, 2, 3, 4, 5, 6, 7}).at(0).size(), 72u);
  EXPECT_EQ(lay_out({1, 2, 3, 4, 5, 6, 7}).at(1).size(), 12u);
}

// Text fills up to column 80 and the rest continues in a new record behind its own line-control
// blank. Y200 splits as 79, 79 and 42 characters.
TEST(ListLayout, TextThatDoesNotFitGoesOnInTheNextRecord) {
  expect_layouts({
      {"text of 78 fits", {text_item(X78)}, {joined({" ", X78})}},
      {"text of 79 fills the room and leaves an empty continuation",
       {text_item(X79)},
       {joined({" ", X79}), " "}},
      // After an INTEGER 68 columns are left: the text fills them, its other 32 characters go
      // on after one blank, and the INTEGER after it takes no separating blank.
      {"text after a number, then a number",
       {5, text_item(A60_B40), 6},
       {joined({"           5", A60_B40.substr(0, 68)}), joined({" ", A60_B40.substr(68), "          6"})}},
      {"text longer than two records",
       {text_item(Y200)},
       {joined({" ", Y200.substr(0, 79)}), joined({" ", Y200.substr(79, 79)}),
        joined({" ", Y200.substr(158)})}},
  });
}

// The error-report records of the system, the longest (76 characters) among them, each fit one
// record behind its line-control blank.
TEST(ListLayout, ErrorReportRecordsFitOneRecord) {
  // The longest text is 76 characters, giving 77 with the blank, within the 80 columns.
  const char* texts[] = {
      "ERROR ON TERENNING  pixel INTO flux CLIBRATION ERROR",
      "ERROR ON TERENNING WAVE LENGTH INTO pixel  CLIBRATION ERROR",
      "erf-erf<0 ERROR ON CALCULATION",
      "Trable on calculating full half width of Voigt, NEWTON-RAPHSON method",
      "Trable on calculating full half width of Rotate-Gauss, NEWTON-RAPHSON method",
  };
  for (const char* text : texts) {
    EXPECT_EQ(lay_out({text}), std::vector<std::string>{joined({" ", text})}) << text;
  }
  const std::vector<std::string> longest =
      lay_out({"Trable on calculating full half width of Rotate-Gauss, NEWTON-RAPHSON method"});
  ASSERT_EQ(longest.size(), 1u);
  EXPECT_EQ(longest[0].size(), 77u);
  // The INTEGER after text takes 11 columns, and the text after it follows with no blank added.
  EXPECT_EQ(lay_out({"NO converge after ", 15, " iterations"}),
            std::vector<std::string>{" NO converge after          15 iterations"});
}

}  // namespace
}  // namespace kest

// Failure messages echo bytes of the user's files; they must reach the terminal as one printable
// line.
#include "record_io/printable_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "record_io/record_io.hpp"
#include "support/failure_capture.hpp"

namespace kest {
namespace {

struct EscapeCase {
  std::string_view bytes;
  std::string_view shown;
};

TEST(PrintableText, KeepsPrintableAsciiAndEscapesEveryOtherByte) {
  using namespace std::string_view_literals;
  const EscapeCase cases[] = {
      {"", ""},
      {" !09AZaz~'\"/,#*", " !09AZaz~'\"/,#*"},      // printable ASCII, 0x20 and 0x7E included
      {"1.5\r\n2.5", "1.5\\x0d\\x0a2.5"},            // CR, LF
      {"a\tb", "a\\x09b"},                            // tab
      {"x\0y"sv, "x\\x00y"},                          // NUL inside the text
      {"\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred"},  // terminal escape sequences
      {"\x07\x08\x7f", "\\x07\\x08\\x7f"},           // BEL, BS, DEL
      {"\x80\xff", "\\x80\\xff"},                     // bytes 0x80 and above
      {"\xc3\x28 \xe2\x82", "\\xc3( \\xe2\\x82"},     // invalid UTF-8: a bad pair, a cut sequence
      {"caf\xc3\xa9", "caf\\xc3\\xa9"},              // valid UTF-8 is escaped byte by byte too
      {"C:\\KEST\\x41", "C:\\\\KEST\\\\x41"},        // a backslash is doubled, so "\x41" stays text
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(printable(c.bytes), c.shown) << ::testing::PrintToString(std::string(c.bytes));
  }
}

TEST(PrintableText, EveryByteValueGivesOnlyPrintableBytes) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string shown = printable(all);
  // 95 printable bytes, of which the backslash takes 2; the other 161 take 4 each.
  EXPECT_EQ(shown.size(), 94u + 2u + 161u * 4u);
  for (const char c : shown) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << static_cast<int>(c);
}

TEST(PrintableText, AMessageLineEscapesBytesButKeepsBackslashes) {
  EXPECT_EQ(printable_line("--free=1.TAU\x1b[2J\n\xff"), "--free=1.TAU\\x1b[2J\\x0a\\xff");
  // A value a failure report escaped already stays as it is.
  EXPECT_EQ(printable_line("'\\x1b' is not a REAL value"), "'\\x1b' is not a REAL value");
  EXPECT_EQ(printable_line(std::string("a\0b", 3)), "a\\x00b");
}

TEST(PrintableText, TheFailureReportShowsTheMessageEscaped) {
  const std::string report = testing::failure_report_of([] {
    io_failure("F6103", "READ", "FDftn.txt", "line 2: '\x1b]0;owned\x07\xff\\' is not a REAL value");
  });
  EXPECT_EQ(report,
            "\r\nrun-time error F6103: READ(FDftn.txt)\r\n"
            "- line 2: '\\x1b]0;owned\\x07\\xff\\\\' is not a REAL value\r\n");
}

}  // namespace
}  // namespace kest

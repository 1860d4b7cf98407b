/*
 * Exercises list-directed input by writing bytes into an anonymous memory file, attaching an
 * InputCursor to it through Input, and reading with read_list_items, its span-reporting form, or
 * read_text80. Successive reads on one cursor show where a statement leaves the input: the next
 * statement begins on the record after the one where the previous list ended, and any values left
 * on that record are dropped. Failures are captured as report text with failure_report_of and
 * compared by code, file name and message, including the line number.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fixed_text.hpp"
#include "record_io/input_cursor.hpp"
#include "record_io/list_reader.hpp"
#include "record_io/record_io.hpp"
#include "support/failure_capture.hpp"

namespace kest {
namespace {

// An input cursor over the given bytes, held in an anonymous memory file.
class Input {
 public:
  // memfd_create gives a real descriptor the cursor can read. The write leaves the file offset at
  // the end, so it is rewound before attaching. "test.txt" is the name that failure reports show
  // as READ(test.txt).
  explicit Input(std::string_view bytes) {
    fd_ = memfd_create("list_reader_test", 0);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(::lseek(fd_, 0, SEEK_SET), 0);
    cursor.attach(fd_, "test.txt");
  }
  ~Input() { ::close(fd_); }
  // Copies would close the same descriptor twice, so Input is neither copyable nor assignable.
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // One call is one READ statement over the items, in order.
  void read(std::initializer_list<ReadItem> items) { read_list_items(cursor, items); }

  InputCursor cursor;

 private:
  int fd_ = -1;
};

using testing::failure_report_of;

// next == 0 means the following statement must fail at end of file rather than read a value.
struct IntegersCase {
  std::string_view bytes;
  std::int32_t a, b, c;  // three INTEGER items that held 9
  std::int32_t next;     // what the next statement reads into one INTEGER
};

// A doubled comma gives a null that leaves its item unchanged, and a slash ends the statement with
// the remaining items untouched. A record end followed by a comma counts as one separator, so
// "1\n,3" gives 1 and 3 with no null. "2* 8" repeats a null twice, and "007*3" is a count of 7 of
// which only three are used.
TEST(ReadList, SeparatorsNullsSlashAndRecords) {
  const IntegersCase cases[] = {
      {"1 2 3\n4\n", 1, 2, 3, 4},
      {"1,,3\n4\n", 1, 9, 3, 4},
      {"1 , 3\n5 6\n7\n", 1, 3, 5, 7},  // the third value from the next line; 6 is lost
      {"1 2/\n4\n", 1, 2, 9, 4},
      {"1 2/3\n4\n", 1, 2, 9, 4},
      {"1/ 2 3\n4\n", 1, 9, 9, 4},
      {"/\n4\n", 9, 9, 9, 4},
      {",2,3\n4\n", 9, 2, 3, 4},
      {", ,3\n4\n", 9, 9, 3, 4},
      {"1,\n,3\n4\n", 1, 9, 3, 4},     // two commas with a record end between them
      {"1\n,3\n4\n5\n", 1, 3, 4, 5},  // a record end then a comma is one separator
      {"1,2,3,\n4\n", 1, 2, 3, 4},
      {"1 2 3 4 5\n6\n", 1, 2, 3, 6},  // a line with more values loses the extra ones
      {"  1\t\t2 \n\n \t \n  3\n4\n", 1, 2, 3, 4},
      {"1 2 3\r\n4\r\n", 1, 2, 3, 4},
      {"1 2\r3\r4\n5\n6\n", 1, 2, 5, 6},  // everything from a CR up to the next LF is skipped
      {"1 2 3", 1, 2, 3, 0},               // last line without LF; next: end of file
      {"1 2\n3", 1, 2, 3, 0},
      // repeats
      {"2*7 8\n4\n", 7, 7, 8, 4},
      {"2* 8\n4\n", 9, 9, 8, 4},
      {"2*,8\n4\n", 9, 9, 8, 4},
      {"1 2*\n4\n", 1, 9, 9, 4},
      {"5*1\n4\n", 1, 1, 1, 4},
      {"2*5/\n4\n", 5, 5, 9, 4},
      {"007*3\n4\n", 3, 3, 3, 4},
  };
  // A fresh Input for each case; items start at 9 so nulls and untouched items show as 9.
  for (const IntegersCase& c : cases) {
    Input in(c.bytes);
    std::int32_t a = 9, b = 9, d = 9;
    in.read({a, b, d});
    EXPECT_EQ(a, c.a) << c.bytes;
    EXPECT_EQ(b, c.b) << c.bytes;
    EXPECT_EQ(d, c.c) << c.bytes;
    std::int32_t next = 0;
    // Zero is the sentinel for end of file, so no case can expect the next statement to read 0
    // itself.
    if (c.next != 0) {
      in.read({next});
      EXPECT_EQ(next, c.next) << c.bytes;
    } else {
      EXPECT_NE(failure_report_of([&] { in.read({next}); }).find("F6501"), std::string::npos)
          << c.bytes;
    }
  }
}

TEST(ReadList, RealValueForms) {
  Input in("1.5e3 1.5D3 1.5+3 1500\n3*0.5\n");
  float r[4] = {};
  in.read({r[0], r[1], r[2], r[3]});
  for (float v : r) EXPECT_EQ(v, 1500.0f);
  float h[3] = {};
  in.read({h[0], h[1], h[2]});
  for (float v : h) EXPECT_EQ(v, 0.5f);
}

// The repeated value 2 is converted separately for each item's type: 32- and 16-bit INTEGER, REAL
// and double.
TEST(ReadList, RepeatedValueGoesToItemsOfEveryType) {
  Input in("4*2\n");
  std::int32_t i = 0;
  std::int16_t s = 0;
  float r = 0.0f;
  double d = 0.0;
  in.read({i, s, r, d});
  EXPECT_EQ(i, 2);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(r, 2.0f);
  EXPECT_EQ(d, 2.0);
}

struct TextsCase {
  std::string_view bytes;
  std::string_view first, second;  // a text of 6 and a text of 1 that held "??????" and "?"
  std::string_view next;           // one text of 1 read by the next statement
};

// A text shorter than the item is padded with blanks and a longer one is cut, so 'ABCDEFGH' gives
// ABCDEF and "C 'AB'" puts A into the 1-character item. A doubled quote of the same kind stands
// for one quote; the other kind is kept literally.
TEST(ReadList, QuotedAndUnquotedTexts) {
  const TextsCase cases[] = {
      {"ROT 'R'\nX\n", "ROT   ", "R", "X"},
      {"'R' \"R\"\nX\n", "R     ", "R", "X"},
      {"'A, /B' C\nX\n", "A, /B ", "C", "X"},
      {"'IT''S' C\nX\n", "IT'S  ", "C", "X"},
      {"\"A\"\"B\" 'C\"'\nX\n", "A\"B   ", "C", "X"},
      {"A'B\"C 'D'\nX\n", "A'B\"C ", "D", "X"},  // quotes inside an unquoted word
      {"'' C\nX\n", "      ", "C", "X"},
      {"'ABCDEFGH' C\nX\n", "ABCDEF", "C", "X"},
      // a quoted text across lines: the line end and the next line's first character are dropped
      {"'AB\n?CD' E\nX\n", "ABCD  ", "E", "X"},
      {"'AB\n\n?CD' E\nX\n", "ABCD  ", "E", "X"},
      {"'AB\r\n?CD' E\r\nX\r\n", "ABCD  ", "E", "X"},
      // the character right after the closing quote ends the value
      {"'AB'C D\nX\n", "AB    ", "D", "X"},
      {"'AB',C\nX\n", "AB    ", "C", "X"},
      {"'AB',,C\nX\n", "AB    ", "?", "X"},
      {"'AB'/C\nX\n", "AB    ", "?", "X"},
      {"'AB'\nC\nX\n", "AB    ", "C", "X"},
      {"C 'AB'\nX\n", "C     ", "A", "X"},  // the last value ended at the record's end
      {"2*'Q R'\nX\n", "Q R   ", "Q", "X"},
      {"2*Q\nX\n", "Q     ", "Q", "X"},
  };
  // Every case ends with X on the next line, which checks that the statement consumed exactly its
  // record or records.
  for (const TextsCase& c : cases) {
    Input in(c.bytes);
    Text<6> first("??????");
    Code second("?");
    in.read({first, second});
    EXPECT_EQ(first.view(), c.first) << c.bytes;
    EXPECT_EQ(second.view(), c.second) << c.bytes;
    Code next;
    in.read({next});
    EXPECT_EQ(next.view(), c.next) << c.bytes;
  }
}

// The same six values on one line or spread over three read alike. "extra" is dropped with the
// rest of its line, and the Z read confirms the next statement starts on the following line.
TEST(ReadList, RecordSplitOverTwoLinesReadsLikeOneLine) {
  struct Record {
    Code kind, shape;
    float width = 0.0f, tau = 0.0f;
    std::int32_t count = 0;
    double wave = 0.0;
  };
  auto read_record = [](std::string_view bytes) {
    Input in(bytes);
    Record r;
    in.read({r.kind, r.shape, r.width, r.tau, r.count, r.wave});
    Code next;
    in.read({next});
    EXPECT_EQ(next.view(), "Z") << bytes;
    return r;
  };
  const Record one = read_record("A v 0.25 1.5 3 4861.33 extra\nZ\n");
  const Record two = read_record("A v 0.25\n  1.5, 3\n4861.33\nZ\n");
  for (const Record& r : {one, two}) {
    EXPECT_EQ(r.kind.view(), "A");
    EXPECT_EQ(r.shape.view(), "v");
    EXPECT_EQ(r.width, 0.25f);
    EXPECT_EQ(r.tau, 1.5f);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.wave, 4861.33);
  }
}

// Values over 259 characters still read as texts, unquoted or quoted (299 Qs between the quotes),
// and are cut to the 1-character item. A 300-digit INTEGER fails with F6101 and says so.
TEST(ReadList, ValueLongerThan259Characters) {
  const std::string word(300, 'W');
  Input text_input(word + " 5\n");
  Code code;
  std::int32_t i = 0;
  text_input.read({code, i});
  EXPECT_EQ(code.view(), "W");
  EXPECT_EQ(i, 5);

  std::string quoted(301, 'Q');
  quoted.front() = quoted.back() = '\'';
  Input quoted_input(quoted + " 6\n");
  quoted_input.read({code, i});
  EXPECT_EQ(code.view(), "Q");
  EXPECT_EQ(i, 6);

  Input number_input(std::string(300, '1') + "\n");
  const std::string report = failure_report_of([&] { number_input.read({i}); });
  EXPECT_NE(report.find("F6101"), std::string::npos) << report;
  EXPECT_NE(report.find("longer than 259 characters"), std::string::npos) << report;
}

// items spells the statement one letter per item, so "III" is three INTEGERs.
struct FailureCase {
  std::string_view bytes;
  std::string_view items;  // I INTEGER, H 16-bit INTEGER, R REAL, D double, T text of 1
  std::string_view code;
  std::string_view message;  // the report's second line after "- "
};

TEST(ReadList, FailuresEndTheRunWithTheirReport) {
  const FailureCase cases[] = {
      {"", "I", "F6501", "line 1: end of file: a value is missing"},
      {"1\n", "II", "F6501", "line 2: end of file: a value is missing"},
      {"\n \n", "I", "F6501", "line 3: end of file: a value is missing"},
      {"'AB\n", "T", "F6501", "line 2: end of file inside a quoted text"},
      {"1 2\n12.0\n", "III", "F6101", "line 2: '12.0' is not an INTEGER value"},
      {"99999999999", "I", "F6100", "line 1: '99999999999' is outside the range of an INTEGER"},
      {"40000", "H", "F6100", "line 1: '40000' is outside the range of a 16-bit INTEGER"},
      {"2#1#1", "I", "F6302", "line 1: '2#1#1' has a second '#' in base notation"},
      {"40#1", "I", "F6303", "line 1: '40#1' has a base outside 2 to 36"},
      {"1.5E", "R", "F6103", "line 1: '1.5E' is not a REAL value"},
      {"1.5.2", "D", "F6103", "line 1: '1.5.2' is not a double value"},
      {"1e400", "R", "F6102", "line 1: '1e400' is too large for a double"},
      {"1e39", "R", "F6104", "line 1: '1e39' is too large for a REAL"},
      {"'1'", "I", "F6504", "line 1: '1' is a quoted text, not an INTEGER value"},
      {"(1,2)", "R", "F6504", "line 1: '(1' is a value in parentheses, not a REAL value"},
      {"0*5", "I", "F6502", "line 1: '0*' has a repeat count of 0"},
      {"00* 5", "I", "F6502", "line 1: '00*' has a repeat count of 0"},
      {"2*3*4", "II", "F6503", "line 1: '2*3*' has a second asterisk in one value"},
      {"2**", "T", "F6503", "line 1: '2**' has a second asterisk in one value"},
      {"99999999999*1", "I", "F6100",
       "line 1: '99999999999*' has a repeat count outside the range of an INTEGER"},
  };
  for (const FailureCase& c : cases) {
    Input in(c.bytes);
    std::int32_t i[3] = {};
    std::int16_t h = 0;
    float r = 0.0f;
    double d = 0.0;
    Code t;
    std::vector<ReadItem> items;
    for (char type : c.items) {
      switch (type) {
        // items.size() is this item's position, so each INTEGER gets its own element of i. No case
        // lists more than three items, which keeps the index within i[3].
        case 'I': items.emplace_back(i[items.size()]); break;
        case 'H': items.emplace_back(h); break;
        case 'R': items.emplace_back(r); break;
        case 'D': items.emplace_back(d); break;
        default: items.emplace_back(t); break;
      }
    }
    const std::string report = failure_report_of([&] { read_list_items(in.cursor, items); });
    EXPECT_EQ(report, "\r\nrun-time error " + std::string(c.code) + ": READ(test.txt)\r\n- " +
                          std::string(c.message) + "\r\n")
        << c.bytes;
  }
}

// read_text80 copies one record cut at 80 characters or padded with blanks, keeping tabs but not
// the CR before LF. A last line without LF is still read, and the read after it fails with F6501.
TEST(ReadText80, CopiesOneRecordCutOrFilledWithBlanks) {
  const std::string hundred = std::string(80, 'a') + std::string(20, 'b');
  Input in(hundred + "\nx\ty\n\n \r\nlast");
  Line80 line;
  read_text80(in.cursor, line);
  EXPECT_EQ(line.view(), std::string(80, 'a'));
  read_text80(in.cursor, line);
  EXPECT_EQ(line.view(), "x\ty" + std::string(77, ' '));
  read_text80(in.cursor, line);
  EXPECT_EQ(line.view(), std::string(80, ' '));
  read_text80(in.cursor, line);
  EXPECT_EQ(line.view(), std::string(80, ' ')) << "the CR is not copied";
  read_text80(in.cursor, line);
  EXPECT_EQ(line.view(), "last" + std::string(76, ' '));
  const std::string report = failure_report_of([&] { read_text80(in.cursor, line); });
  EXPECT_NE(report.find("run-time error F6501: READ(test.txt)"), std::string::npos) << report;
}

// The 120 characters beyond the 80 copied are dropped with their record, so the list read finds 8.
TEST(ReadText80, NextListReadStartsAfterTheRecord) {
  Input in(std::string(200, '7') + "\n8\n");
  Line80 line;
  read_text80(in.cursor, line);
  std::int32_t i = 0;
  in.read({i});
  EXPECT_EQ(i, 8);
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// Where each value stands: offsets and lengths in the file, nulls and the statement's end
// without a span, a repeat marked, and tail values only from the statement's last record.
TEST(ReadListSpans, TellWhereEachValueStands) {
  // A span records a value's file offset and length. A null keeps the default span, and each item
  // filled by a repeat gets the span of the repeated value, "7" at offset 2, marked repeated.
  struct Case {
    std::string_view bytes;
    std::vector<ValueSpan> spans;  // three REAL items
    std::int32_t tail_assigned;    // one tail REAL item
    float tail_value;              // it held 9
  };
  const Case cases[] = {
      {"1.5 22 333\n", {{0, 3}, {4, 2}, {7, 3}}, 0, 9.0f},
      {"1.5 22 333 4\n", {{0, 3}, {4, 2}, {7, 3}}, 1, 4.0f},
      {"1.5 22 333, 4 5\n", {{0, 3}, {4, 2}, {7, 3}}, 1, 4.0f},
      {"1.5,,333 ,4\n", {{0, 3}, {}, {5, 3}}, 1, 4.0f},
      {"1.5\n22 333\n4\n", {{0, 3}, {4, 2}, {7, 3}}, 0, 9.0f},  // the tail never goes on to line 3
      {"2*7 333 /\n", {{2, 1, true}, {2, 1, true}, {4, 3}}, 0, 9.0f},
      {"1.5 22 333 ,\n", {{0, 3}, {4, 2}, {7, 3}}, 0, 9.0f},
  };
  for (const Case& c : cases) {
    Input in(c.bytes);
    float a = 0, b = 0, d = 0, tail = 9.0f;
    const ReadItem items[] = {a, b, d};
    const ReadItem tail_items[] = {tail};
    ValueSpan spans[3];
    // The return value is the number of tail items actually assigned.
    EXPECT_EQ(read_list_items(in.cursor, items, spans, tail_items), c.tail_assigned) << c.bytes;
    EXPECT_EQ(tail, c.tail_value) << c.bytes;
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(spans[k].offset, c.spans[k].offset) << c.bytes << " item " << k;
      EXPECT_EQ(spans[k].length, c.spans[k].length) << c.bytes << " item " << k;
      EXPECT_EQ(spans[k].repeated, c.spans[k].repeated) << c.bytes << " item " << k;
    }
  }
}

TEST(ReadListSpans, TheNextStatementStartsAfterTheRecordWithOrWithoutATail) {
  Input in("1 2 3 4 5\n6 7\n");
  float a = 0, b = 0, tail = 0;
  const ReadItem items[] = {a, b};
  const ReadItem tail_items[] = {tail};
  // Passing {} for spans records none. The tail takes 3, and 4 and 5 are dropped with the record,
  // so the next statement reads 6.
  EXPECT_EQ(read_list_items(in.cursor, items, {}, tail_items), 1);
  EXPECT_EQ(tail, 3.0f);
  float next = 0;
  in.read({next});
  EXPECT_EQ(next, 6.0f);
}

}  // namespace
}  // namespace kest

// Units: opening, cutting, closing, the end test, file deletion and OPEN/WRITE failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "record_io/record_io.hpp"
#include "support/failure_capture.hpp"
#include "support/temporary_folder.hpp"

namespace kest {
namespace {

using testing::failure_report_of;
using testing::report_head;
using testing::TemporaryFolder;

// Each test gets a fresh temporary folder and a context with an empty folder prefix, so the tests
// pass full paths built by dir.file.
class Units : public ::testing::Test {
 protected:
  TemporaryFolder dir;
  RecordContext context{""};
};

// OPEN_UNIT creates an empty file for a name that does not exist. AT_END is then true at once, and
// a list read fails with F6501, reported as READ with the file name.
TEST_F(Units, AMissingFileIsCreatedEmptyAndItsFirstReadFails) {
  const std::string name = dir.file("missing.txt");
  OPEN_UNIT(context, 5, name);
  EXPECT_TRUE(AT_END(context, 5));
  std::int32_t value = 0;
  const std::string report = failure_report_of([&] { READ_LIST(context, 5, {value}); });
  EXPECT_EQ(report_head(report), "run-time error F6501: READ(" + name + ")");
  EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_EQ(dir.read("missing.txt"), "");
}

// The blanks around the name are trimmed, and the first write truncates all 1000 old lines instead
// of overwriting only their start. Each INTEGER goes out right-aligned in 12 characters and is
// followed by CRLF.
TEST_F(Units, TheFirstWriteReplacesEveryOldLine) {
  std::string old;
  for (int i = 0; i < 1000; ++i) old += " old line " + std::to_string(i) + "\r\n";
  dir.write("result.txt", old);
  OPEN_UNIT(context, 9, "  " + dir.file("result.txt") + "  ");
  for (std::int32_t i = 1; i <= 5; ++i) WRITE_LIST(context, 9, {i});
  CLOSE_UNIT(context, 9);
  EXPECT_EQ(dir.read("result.txt"),
            "           1\r\n           2\r\n           3\r\n           4\r\n           5\r\n");
}

// Each case has a first record that starts with 7. After reading it, AT_END is true only when
// nothing is left but that record's own line end. An empty line, trailing blanks or a control byte
// all count as data left. "7 8 9\n" is at its end because the read moves past the rest of the
// record although it asks for one value.
TEST_F(Units, TheEndTestSeesAnyByteLeft) {
  struct Case {
    const char* bytes;
    bool at_end_after_one_record;
  };
  const Case cases[] = {
      {"7", true},       {"7\n", true},   {"7\r\n", true},  {"7\n\n", false},
      {"7\r\n  ", false}, {"7\n\x01", false}, {"7 8 9\n", true},
  };
  for (const Case& c : cases) {
    dir.write("end.txt", c.bytes);
    OPEN_UNIT(context, 5, dir.file("end.txt"));
    EXPECT_FALSE(AT_END(context, 5));
    std::int32_t value = 0;
    READ_LIST(context, 5, {value});
    EXPECT_EQ(value, 7);
    EXPECT_EQ(AT_END(context, 5), c.at_end_after_one_record) << ::testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(AT_END(context, 5), c.at_end_after_one_record) << "the test does not move the position";
    CLOSE_UNIT(context, 5);
  }
}

TEST_F(Units, DeletingCountsPlainWritableVisibleFilesOnly) {
  // A pattern that matches nothing deletes nothing and returns 0 instead of failing.
  EXPECT_EQ(DELETE_FILES(context, dir.file("ERROR.TXT")), 0);
  dir.write("ERROR.TXT", "x");
  EXPECT_EQ(DELETE_FILES(context, dir.file("ERROR.TXT")), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("ERROR.TXT")));

  dir.write("A.TXT", "a");
  dir.write("B.TXT", "b");
  dir.write("B.DAT", "b");
  dir.write(".C.TXT", "hidden");
  dir.write("D.TXT", "read-only");
  std::filesystem::permissions(dir.file("D.TXT"), std::filesystem::perms::owner_read);
  std::filesystem::create_directory(dir.file("E.TXT"));
  // Of the five *.TXT names, only A.TXT and B.TXT are removed. The hidden .C.TXT, the read-only
  // D.TXT and the folder E.TXT are all passed over, and B.DAT does not match.
  EXPECT_EQ(DELETE_FILES(context, dir.file("*.TXT")), 2);
  EXPECT_TRUE(std::filesystem::exists(dir.file("B.DAT")));
  EXPECT_TRUE(std::filesystem::exists(dir.file(".C.TXT")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("D.TXT")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("E.TXT")));
  // '?' stands for a single character, so ?.DAT removes B.DAT.
  EXPECT_EQ(DELETE_FILES(context, dir.file("?.DAT")), 1);
}

// A path through a folder that does not exist fails with F6416, while a folder or an empty name
// fails with F6412. Each report names OPEN and the name exactly as passed.
TEST_F(Units, OpenFailuresNameTheirCause) {
  std::filesystem::create_directory(dir.file("folder"));
  struct Case {
    std::string name;
    std::string code;
  };
  const Case cases[] = {
      {dir.file("no-such-folder/x.txt"), "F6416"},
      {dir.file("folder"), "F6412"},
      {"", "F6412"},
  };
  for (const Case& c : cases) {
    const std::string report = failure_report_of([&] { OPEN_UNIT(context, 1, c.name); });
    EXPECT_EQ(report_head(report), "run-time error " + c.code + ": OPEN(" + c.name + ")");
  }
}

// The open and the list write both go through. The failure is reported by CLOSE_UNIT, still as a
// WRITE failure with code F6422.
TEST_F(Units, WritingAFullDiskFails) {
  OPEN_UNIT(context, 7, "/dev/full");
  WRITE_LIST(context, 7, {std::int32_t{1}});
  const std::string report = failure_report_of([&] { CLOSE_UNIT(context, 7); });
  EXPECT_EQ(report_head(report), "run-time error F6422: WRITE(/dev/full)");
}

TEST_F(Units, WritingAFileThatOpensReadOnlyFails) {
  // sysfs refuses writing even to root: the open falls back to reading only.
  const char* name = "/sys/kernel/notes";
  // The test is skipped, not failed, where this file is not present.
  if (!std::filesystem::exists(name)) GTEST_SKIP() << "no " << name;
  OPEN_UNIT(context, 7, name);
  // The write fails, not the open, and its code is F6421.
  const std::string report = failure_report_of([&] { WRITE_LIST(context, 7, {std::int32_t{1}}); });
  EXPECT_EQ(report_head(report), std::string("run-time error F6421: WRITE(") + name + ")");
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// This fixture is the same as Units but opens with open_unit_existing.
class ExistingUnits : public ::testing::Test {
 protected:
  testing::TemporaryFolder dir;
  RecordContext context{""};
};

// Unlike OPEN_UNIT, open_unit_existing fails with F6416 on a missing name and creates nothing.
TEST_F(ExistingUnits, AMissingFileIsAnOpenFailureAndIsNotCreated) {
  const std::string name = dir.file("missing.txt");
  const std::string report = testing::failure_report_of([&] { open_unit_existing(context, 5, name); });
  EXPECT_EQ(testing::report_head(report), "run-time error F6416: OPEN(" + name + ")");
  EXPECT_FALSE(std::filesystem::exists(name));
}

// A folder is refused with F6412, the same code OPEN_UNIT gives for one.
TEST_F(ExistingUnits, AFolderIsNoPlainFile) {
  std::filesystem::create_directory(dir.file("folder"));
  const std::string report = testing::failure_report_of([&] { open_unit_existing(context, 5, dir.file("folder")); });
  EXPECT_EQ(testing::report_head(report), "run-time error F6412: OPEN(" + dir.file("folder") + ")");
}

// A unit opened this way reads as usual, but a write fails with F6421 and the file's bytes stay
// unchanged.
TEST_F(ExistingUnits, AFileIsReadAndNeverWritten) {
  dir.write("values.txt", "1 2\r\n");
  open_unit_existing(context, 5, dir.file("values.txt"));
  std::int32_t a = 0, b = 0;
  READ_LIST(context, 5, {a, b});
  EXPECT_EQ(a + b, 3);
  const std::string report = testing::failure_report_of([&] { WRITE_LIST(context, 5, {a}); });
  EXPECT_EQ(testing::report_head(report), "run-time error F6421: WRITE(" + dir.file("values.txt") + ")");
  EXPECT_EQ(dir.read("values.txt"), "1 2\r\n");
}

// failure_line puts a fault on one line: the file name and message for an I/O fault, or
// "floating-point error" and the fault for a math fault, then the code in parentheses.
// failure_report instead builds a block framed by CRLF, with the code and statement (MATH)
// followed by "- " and the message.
TEST(FailureLine, OneLineNamingTheFileOrTheFault) {
  EXPECT_EQ(failure_line(io_failure_of("F6103", "READ", "fsm.txt", "line 9: 'x' is not a REAL value")),
            "fsm.txt: line 9: 'x' is not a REAL value (run-time error F6103)");
  EXPECT_EQ(failure_line(math_failure_of(FpFault::overflow)),
            "floating-point error: overflow (run-time error M6104)");
  EXPECT_EQ(failure_report(math_failure_of(FpFault::divide_by_zero)),
            "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
}

}  // namespace
}  // namespace kest

// Broken and hostile inputs, whole runs: every read, open and floating-point failure that the
// input files, the folder and the result files can cause ends with its exact report and exit
// status 1, and the result files of an earlier run survive byte for byte wherever the run
// stopped before writing them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/unprivileged_run.hpp"
#include "support/whole_run.hpp"

namespace kest::testing {
namespace {

namespace fs = std::filesystem;

const char* const RESULT_FILES[] = {"continum.txt", "ViderOut.txt", "RDF0.txt",
                                    "RDF.txt",      "RDF1.txt",     "RDF2.txt"};
// The console of a run that ends with a failure report: the deleted-file count only.
const std::string STARTED = "          0\r\n";

std::string io_report(const std::string& code, const std::string& statement, const std::string& file,
                      const std::string& message) {
  return "\r\nrun-time error " + code + ": " + statement + "(" + file + ")\r\n- " + message + "\r\n";
}
std::string read_report(const std::string& code, const std::string& file, const std::string& message) {
  return io_report(code, "READ", file, message);
}
std::string math_report(const std::string& code, const std::string& fault) {
  return "\r\nrun-time error " + code + ": MATH\r\n- floating-point error: " + fault + "\r\n";
}

// A good run whose results differ from those of the default inputs: two samples.
std::map<std::string, std::string> seed_earlier_results(const RunFolder& folder) {
  Inputs earlier;
  earlier.spectrum = "2 0 0\r\n6510.0 2.0\r\n6520.0 3.0\r\n";
  earlier.write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  std::map<std::string, std::string> results;
  for (const char* name : RESULT_FILES) results[name] = folder.read(name).value_or("(missing)");
  return results;
}

using Damage = std::function<void(const RunFolder&)>;

Damage replace(const std::string& name, const std::string& bytes) {
  return [=](const RunFolder& folder) { folder.write(name, bytes); };
}
Damage remove_file(const std::string& name) {
  return [=](const RunFolder& folder) { fs::remove(folder.path() / name); };
}
Damage link(const std::string& name, const std::string& target) {
  return [=](const RunFolder& folder) {
    fs::remove(folder.path() / name);
    fs::create_symlink(target, folder.path() / name);
  };
}
Damage change_mode(const std::string& name, fs::perms mode) {
  return [=](const RunFolder& folder) { fs::permissions(folder.path() / name, mode); };
}
Damage both(Damage first, Damage second) {
  return [=](const RunFolder& folder) {
    first(folder);
    second(folder);
  };
}

// The header of the default inputs with disc mode "1", and a disc-line file with the given count.
Damage disc_count(const std::string& count) {
  return both(replace("fsm.txt", FsmHeader{.title = "title",
                                           .disc_mode = "1",
                                           .disc_records = "0 0.0 0.0\r\n0.0 0.5\r\nc6\r\nc7\r\n"}
                                     .text()),
              replace("disc-line.dat", count + "\r\n1.0 1.0\r\n"));
}

std::string header_with_record2(const std::string& record2) {
  return "title line\r\n" + record2 + "\r\n0\r\n6500.0 6600.0\r\n1 101\r\n2.0 1\r\n1.0 11 1.0 0.0 0.0 0.0\r\n";
}

const std::string THOUSANDS_OF_DIGITS(5000, '1');
// The first 40 characters of a long value, as a message shows them.
const std::string FORTY_DIGITS_CUT = std::string(40, '1') + "...";

// The start of a PNG image: its signature holds a CR LF and a lone LF, so record 2 is "\x1a".
const std::string PNG_START("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\0", 20);
// The start of a gzip file: its NUL bytes are shown as escapes like any other byte.
const std::string GZIP_START("\x1f\x8b\x08\0\x3c\x9d\x5a\x65\0\x03\xed\x9d\x0a", 13);

struct BadInput {
  const char* name;
  Damage damage;  // applied to the default inputs, after the earlier run
  std::string errors;
  std::string console = STARTED;
  bool unprivileged = false;  // permissions matter: the run takes a user without privileges
};

void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }

const BadInput STOPS_BEFORE_RESULTS[] = {
    // Values that cannot be read as their type.
    {"IntegerWithADecimalPoint", replace("VoigtFtn.txt", "1.0\r\n0.1 10.0\r\n"),
     read_report("F6101", "VoigtFtn.txt", "line 1: '1.0' is not a 16-bit INTEGER value")},
    {"SixteenBitIntegerOutOfRange", replace("VoigtFtn.txt", "40000\r\n0.1 10.0\r\n"),
     read_report("F6100", "VoigtFtn.txt", "line 1: '40000' is outside the range of a 16-bit INTEGER")},
    {"BaseNotationWithASecondHash", replace("fsm.txt", header_with_record2("16#1#2")),
     read_report("F6302", "fsm.txt", "line 2: '16#1#2' has a second '#' in base notation")},
    {"BaseOutsideTwoTo36", replace("fsm.txt", header_with_record2("37#1")),
     read_report("F6303", "fsm.txt", "line 2: '37#1' has a base outside 2 to 36")},
    {"RealWithTwoPoints", replace("qdqd.txt", "1.5.2\r\n100.0\r\n"),
     read_report("F6103", "qdqd.txt", "line 1: '1.5.2' is not a REAL value")},
    {"TooLargeForADouble", replace("qdqd.txt", "1e999\r\n100.0\r\n"),
     read_report("F6102", "qdqd.txt", "line 1: '1e999' is too large for a double")},
    {"TooLargeForAReal", replace("qdqd.txt", "1e39\r\n100.0\r\n"),
     read_report("F6104", "qdqd.txt", "line 1: '1e39' is too large for a REAL")},
    {"SpectrumShorterThanItsCount", replace("FDftn.txt", "3 0 0\r\n6500.0 1.0\r\n"),
     read_report("F6501", "FDftn.txt", "line 3: end of file: a value is missing")},
    {"RepeatCountOfZero", replace("FDftn.txt", "0*5\r\n"),
     read_report("F6502", "FDftn.txt", "line 1: '0*' has a repeat count of 0")},
    {"SecondAsteriskInAValue", replace("FDftn.txt", "2*3*4\r\n"),
     read_report("F6503", "FDftn.txt", "line 1: '2*3*' has a second asterisk in one value")},
    {"QuotedNumber", replace("FDftn.txt", "'3' 0 0\r\n"),
     read_report("F6504", "FDftn.txt", "line 1: '3' is a quoted text, not an INTEGER value")},
    {"NumberInParentheses", replace("FDftn.txt", "(3) 0 0\r\n"),
     read_report("F6504", "FDftn.txt", "line 1: '(3)' is a value in parentheses, not an INTEGER value")},
    {"RepeatCountBeyondTheIntegerRange", replace("FDftn.txt", "99999999999*1\r\n"),
     read_report("F6100", "FDftn.txt",
                 "line 1: '99999999999*' has a repeat count outside the range of an INTEGER")},
    // A value of several thousand characters.
    {"RealOfThousandsOfCharacters", replace("FDftn.txt", "3 0 0\r\n" + THOUSANDS_OF_DIGITS + " 1.0\r\n"),
     read_report("F6103", "FDftn.txt",
                 "line 2: '" + FORTY_DIGITS_CUT + "' is longer than 259 characters: not a REAL value")},
    {"IntegerOfThousandsOfCharacters", replace("FDftn.txt", THOUSANDS_OF_DIGITS + " 0 0\r\n"),
     read_report("F6101", "FDftn.txt",
                 "line 1: '" + FORTY_DIGITS_CUT + "' is longer than 259 characters: not an INTEGER value")},
    // Counts outside the tables.
    {"DiscCountOfZero", disc_count("0"),
     read_report("F6100", "disc-line.dat", "the number of disc-line entries NDISC=0 lies outside 1 to 10000")},
    {"DiscCountOf20000", disc_count("20000"),
     read_report("F6100", "disc-line.dat",
                 "the number of disc-line entries NDISC=20000 lies outside 1 to 10000")},
    {"SampleCountOf10001", replace("FDftn.txt", "10001 0 0\r\n"), "",
     STARTED + "ERROR REPORT\r\nTOO LONG DATA FILE N_sat=      10001\r\nPress Enter to continue\r\n"
               "Stop - Program terminated.\r\n\r\n"},
    // Files of other programs; the message shows their bytes escaped.
    {"PngImageInPlaceOfFsm", replace("fsm.txt", PNG_START),
     read_report("F6101", "fsm.txt", "line 2: '\\x1a' is not an INTEGER value")},
    {"GzipFileInPlaceOfTheSpectrum", replace("FDftn.txt", GZIP_START),
     read_report("F6101", "FDftn.txt",
                 "line 1: '\\x1f\\x8b\\x08\\x00<\\x9dZe\\x00\\x03\\xed\\x9d' is not an INTEGER value")},
    {"TerminalEscapesInTheSpectrum", replace("FDftn.txt", "\x1b]0;owned\x07\x1b[2J3 0 0\r\n"),
     read_report("F6101", "FDftn.txt", "line 1: '\\x1b]0;owned\\x07\\x1b[2J3' is not an INTEGER value")},
    // Inputs that cannot be opened.
    {"MissingSpectrumIsCreatedEmpty", remove_file("FDftn.txt"),
     read_report("F6501", "FDftn.txt", "line 1: end of file: a value is missing")},
    {"InputNameTakenByAFolder",
     both(remove_file("fsm.txt"), [](const RunFolder& f) { fs::create_directory(f.path() / "fsm.txt"); }),
     io_report("F6412", "OPEN", "fsm.txt", "the name is not a valid file name (Is a directory)")},
    {"SymbolicLinkToItself", link("qdqd.txt", "qdqd.txt"),
     io_report("F6412", "OPEN", "qdqd.txt", "the name is not a valid file name (Too many levels of symbolic links)")},
    {"SymbolicLinkThroughAFile", link("qdqd.txt", "FDftn.txt/x"),
     io_report("F6416", "OPEN", "qdqd.txt", "the folder does not exist (Not a directory)")},
    {"DanglingSymbolicLink", link("qdqd.txt", "no-such-folder/qdqd.txt"),
     io_report("F6415", "OPEN", "qdqd.txt", "the file came into existence while it was being created (File exists)")},
    {"UnreadableInput", change_mode("qdqd.txt", fs::perms::none),
     io_report("F6414", "OPEN", "qdqd.txt", "no access to the file or its folder (Permission denied)"), STARTED,
     true},
    {"MissingInputInAFolderWithoutWriteAccess",
     both(remove_file("FDftn.txt"), [](const RunFolder& f) {
       fs::permissions(f.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
     }),
     io_report("F6414", "OPEN", "FDftn.txt", "no access to the file or its folder (Permission denied)"), STARTED,
     true},
    // Inputs that never end: a device of endless zero bytes, a pipe nobody writes to.
    {"EndlessDeviceInPlaceOfFsm", link("fsm.txt", "/dev/zero"),
     read_report("F6500", "fsm.txt",
                 "line 1: a record of more than 16 MiB in a file that is not a plain file: it does not end")},
    {"PipeInPlaceOfFsm",
     both(remove_file("fsm.txt"), [](const RunFolder& f) { ::mkfifo((f.path() / "fsm.txt").c_str(), 0644); }),
     read_report("F6500", "fsm.txt", "line 1: the file is a pipe: it cannot be read to its end")},
    // Floating-point faults caused by input values.
    {"EqualObservedScaleValues", replace("qdqd.txt", "3.0\r\n3.0\r\n"), math_report("M6103", "divide by zero")},
    {"ContinuumBeyondTheLargestReal",
     replace("fsm.txt", FsmHeader{.C1 = "3.0E+38"}.text()),
     math_report("M6104", "overflow")},
};

class StopsBeforeResults : public ::testing::TestWithParam<BadInput> {};

TEST_P(StopsBeforeResults, ReportsAndLeavesEarlierResultsByteIdentical) {
  const BadInput& c = GetParam();
  const UnprivilegedRunner runner;
  if (c.unprivileged && !runner.unavailable().empty()) GTEST_SKIP() << runner.unavailable();
  RunFolder folder;
  const FolderAccessRestorer restore(folder);
  const std::map<std::string, std::string> earlier = seed_earlier_results(folder);
  Inputs{}.write_to(folder);
  c.damage(folder);
  if (c.unprivileged) runner.hand_over(folder);

  const RunResult r = c.unprivileged ? runner.run(folder) : folder.run();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.errors, c.errors);
  EXPECT_EQ(r.console, c.console);
  for (const char* name : RESULT_FILES) EXPECT_EQ(folder.read(name), earlier.at(name)) << name;
  EXPECT_FALSE(folder.exists("ERROR.TXT"));
}

INSTANTIATE_TEST_SUITE_P(EachCause, StopsBeforeResults, ::testing::ValuesIn(STOPS_BEFORE_RESULTS),
                         [](const auto& info) { return std::string(info.param.name); });

// Failures while the result files are written: the files before the failing one hold the new
// results, the failing one is as the case says, and those after it keep the earlier bytes.
struct BrokenResult {
  const char* name;
  Inputs inputs;
  Damage damage;  // applied after the earlier run
  std::string errors;
  std::size_t written;  // how many result files, in order, hold the new results
  // Checks the result file after them (the failing one) given its earlier bytes.
  std::function<void(const RunFolder&, const std::string& file, const std::string& earlier)> failing_file;
  bool unprivileged = false;
};

void PrintTo(const BrokenResult& c, std::ostream* out) { *out << c.name; }

Inputs with_spectrum(const std::string& spectrum) {
  Inputs in;
  in.spectrum = spectrum;
  return in;
}

const fs::perms READ_ONLY = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
const fs::perms READ_AND_ENTER = READ_ONLY | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

const BrokenResult FAILS_WHILE_WRITING_RESULTS[] = {
    {"ResultNameTakenByAFolder", Inputs{},
     both(remove_file("ViderOut.txt"), [](const RunFolder& f) { fs::create_directory(f.path() / "ViderOut.txt"); }),
     io_report("F6412", "OPEN", "ViderOut.txt", "the name is not a valid file name (Is a directory)"), 1,
     [](const RunFolder& f, const std::string& file, const std::string&) {
       EXPECT_TRUE(fs::is_directory(f.path() / file));
       EXPECT_TRUE(fs::is_empty(f.path() / file));
     }},
    {"DiskFull", Inputs{}, link("RDF.txt", "/dev/full"),
     io_report("F6422", "WRITE", "RDF.txt", "the file cannot be written: the disk is full (No space left on device)"),
     3,
     [](const RunFolder& f, const std::string& file, const std::string&) {
       EXPECT_EQ(fs::read_symlink(f.path() / file), "/dev/full");
     }},
    {"ReadOnlyResultFile", Inputs{}, change_mode("RDF1.txt", READ_ONLY),
     io_report("F6421", "WRITE", "RDF1.txt", "the file cannot be written: it is read-only (Invalid argument)"), 4,
     [](const RunFolder& f, const std::string& file, const std::string& earlier) {
       EXPECT_EQ(f.read(file), earlier) << "a read-only file keeps its bytes";
     },
     true},
    {"FolderWithoutWriteAccess", Inputs{},
     both(remove_file("RDF1.txt"), [](const RunFolder& f) { fs::permissions(f.path(), READ_AND_ENTER); }),
     io_report("F6414", "OPEN", "RDF1.txt", "no access to the file or its folder (Permission denied)"), 4,
     [](const RunFolder& f, const std::string& file, const std::string&) { EXPECT_FALSE(f.exists(file)); }, true},
    // The pixel of a wavelength beyond the INTEGER range: the first five files are complete and
    // RDF2.txt holds what was written before the fault (as in a clean folder).
    {"PixelBeyondTheIntegerRange", with_spectrum("1 0 0\r\n3.0E+12 1.0\r\n"), [](const RunFolder&) {},
     math_report("M6101", "invalid"), 6, nullptr},
};

class FailsWhileWritingResults : public ::testing::TestWithParam<BrokenResult> {};

TEST_P(FailsWhileWritingResults, WritesUpToTheFailureAndLeavesTheRestAlone) {
  const BrokenResult& c = GetParam();
  const UnprivilegedRunner runner;
  if (c.unprivileged && !runner.unavailable().empty()) GTEST_SKIP() << runner.unavailable();
  RunFolder clean;
  c.inputs.write_to(clean);
  clean.run();

  RunFolder folder;
  const FolderAccessRestorer restore(folder);
  const std::map<std::string, std::string> earlier = seed_earlier_results(folder);
  c.inputs.write_to(folder);
  c.damage(folder);
  if (c.unprivileged) runner.hand_over(folder);

  const RunResult r = c.unprivileged ? runner.run(folder) : folder.run();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.errors, c.errors);
  EXPECT_EQ(r.console, STARTED);
  for (std::size_t i = 0; i < std::size(RESULT_FILES); ++i) {
    const std::string name = RESULT_FILES[i];
    if (i < c.written) {
      EXPECT_EQ(folder.read(name), clean.read(name)) << name << " holds the new results";
      EXPECT_NE(folder.read(name), earlier.at(name)) << name << " differs from the earlier results";
    } else if (i == c.written) {
      c.failing_file(folder, name, earlier.at(name));
    } else {
      EXPECT_EQ(folder.read(name), earlier.at(name)) << name << " keeps the earlier results";
    }
  }
  EXPECT_FALSE(folder.exists("ERROR.TXT"));
}

INSTANTIATE_TEST_SUITE_P(EachCause, FailsWhileWritingResults, ::testing::ValuesIn(FAILS_WHILE_WRITING_RESULTS),
                         [](const auto& info) { return std::string(info.param.name); });

// Marks every descriptor of this process above standard error close-on-exec, so that a program
// it starts holds only its standard input, output and error (ctest, for one, leaves others open).
void keep_descriptors_from_programs_started() {
  std::vector<int> open_descriptors;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    open_descriptors.push_back(std::stoi(entry.path().filename().string()));
  }
  for (const int fd : open_descriptors) {
    const int flags = ::fcntl(fd, F_GETFD);
    if (fd > STDERR_FILENO && flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

TEST(OpenFailures, TooManyOpenFiles) {
  const std::string prlimit = "/usr/bin/prlimit";
  if (::access(prlimit.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << prlimit << " to limit the open files with";
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' own checks open descriptors too; out of them they report errors of their own.
  GTEST_SKIP() << "main10 is built with sanitizers, whose runtime needs descriptors of its own";
#endif
  RunFolder folder;
  const std::map<std::string, std::string> earlier = seed_earlier_results(folder);
  Inputs{}.write_to(folder);
  keep_descriptors_from_programs_started();
  // Standard input, output and error take 0 to 2 and fsm.txt stays open on 3 for the component
  // loop: qdqd.txt is the first file that finds no descriptor left.
  const RunResult r = folder.run({"--nofile=4:4", MAIN10_PATH}, prlimit);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.errors, io_report("F6417", "OPEN", "qdqd.txt", "too many open files (Too many open files)"));
  EXPECT_EQ(r.console, STARTED);
  for (const char* name : RESULT_FILES) EXPECT_EQ(folder.read(name), earlier.at(name)) << name;
}

TEST(LongValues, TextItemsKeepTheirFirstCharactersAndTheRunGoesOn) {
  RunFolder reference, folder;
  Inputs{}.write_to(reference);
  ASSERT_EQ(reference.run().exit_status, 0);
  Inputs in;
  // A title of thousands of characters, and a disc mode word that begins with "0".
  in.fsm = FsmHeader{.title = std::string(5000, 'T'), .disc_mode = std::string(5000, '0')}.text();
  in.write_to(folder);
  const RunResult r = folder.run();
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  for (const char* name : RESULT_FILES) EXPECT_EQ(folder.read(name), reference.read(name)) << name;
}

// The report of a failure: CR LF, the head line, then "- " and a message line; true when both
// lines hold only printable ASCII.
::testing::AssertionResult IsOnePrintableReport(const std::string& errors) {
  const std::string start = "\r\nrun-time error F";
  if (errors.rfind(start, 0) != 0) return ::testing::AssertionFailure() << "no report head";
  const std::size_t head_end = errors.find("\r\n", start.size());
  if (head_end == std::string::npos || errors.compare(head_end + 2, 2, "- ") != 0) {
    return ::testing::AssertionFailure() << "no message line";
  }
  const std::size_t message_end = errors.find("\r\n", head_end + 2);
  if (message_end + 2 != errors.size()) {
    return ::testing::AssertionFailure() << "more than one message line: " << ::testing::PrintToString(errors);
  }
  for (std::size_t i = 2; i < errors.size(); ++i) {
    const auto b = static_cast<unsigned char>(errors[i]);
    if (i == head_end || i == head_end + 1 || i == message_end || i == message_end + 1) continue;
    if (b < 0x20 || b > 0x7E) {
      return ::testing::AssertionFailure() << "byte " << static_cast<int>(b) << " at " << i << " in "
                                           << ::testing::PrintToString(errors);
    }
  }
  return ::testing::AssertionSuccess();
}

class BinaryInput : public ::testing::TestWithParam<const char*> {};

// Random bytes of every value, with a line feed now and then so that values end up in messages.
TEST_P(BinaryInput, EndsWithOnePrintableReport) {
  std::mt19937 random(20240612);
  std::uniform_int_distribution<int> byte(0, 255), size(1, 300);
  for (int file = 0; file < 20; ++file) {
    std::string bytes(static_cast<std::size_t>(size(random)), '\0');
    for (char& b : bytes) b = static_cast<char>(byte(random) < 8 ? '\n' : byte(random));
    RunFolder folder;
    Inputs{}.write_to(folder);
    folder.write(GetParam(), bytes);
    const RunResult r = folder.run();
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.console, STARTED);
    EXPECT_TRUE(IsOnePrintableReport(r.errors)) << "file " << file;
  }
}

INSTANTIATE_TEST_SUITE_P(ComponentsAndSpectrum, BinaryInput, ::testing::Values("fsm.txt", "FDftn.txt"),
                         [](const auto& info) { return std::string(info.param[0] == 'f' ? "Fsm" : "Spectrum"); });

}  // namespace
}  // namespace kest::testing

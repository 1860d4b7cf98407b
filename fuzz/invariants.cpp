/*
 * Implements the fuzz checks. broken_invariant reports a finding and aborts. is_printable and
 * check_one_printable_line test user messages. check_failure_report parses a main10 failure report
 * piece by piece (head, code, statement, file and message), checks each against the expected sets
 * and returns the code.
 */
#include "invariants.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace kest::fuzz {

namespace {

// The codes of the failures a read statement on a readable plain file can end with.
constexpr std::string_view READ_FAILURE_CODES[] = {"F6100", "F6101", "F6102", "F6103", "F6104", "F6302",
                                                   "F6303", "F6501", "F6502", "F6503", "F6504"};

struct MathReport {
  std::string_view code, name;
};
// The only M-codes accepted, each paired with the fault name its report must show.
constexpr MathReport MATH_REPORTS[] = {{"M6101", "invalid"}, {"M6103", "divide by zero"}, {"M6104", "overflow"}};

template <class List>
bool contains(const List& list, std::string_view value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The bytes escaped, so that a finding's description is readable itself.
std::string shown(std::string_view bytes) {
  static constexpr char HEX_DIGITS[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Backslash is escaped too, so an escape in the output is never ambiguous: byte 0x0A shows as
    // \x0a and a backslash as \x5c.
    if (b >= 0x20 && b <= 0x7E && b != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += HEX_DIGITS[b >> 4];
      out += HEX_DIGITS[b & 0xF];
    }
  }
  return out;
}

}  // namespace

void broken_invariant(std::string_view what, std::string_view detail) {
  const std::string text = "\nbroken invariant: " + std::string(what) + "\n  " + shown(detail) + "\n";
  // One write call on the raw descriptor puts the text out before abort, without stdio buffering;
  // its result is ignored because the process ends anyway.
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  std::abort();
}

bool is_printable(std::string_view text) {
  // Tab, CR and LF fall outside the range, so a message of two lines is rejected.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

void check_one_printable_line(std::string_view message, std::string_view what) {
  check(!message.empty() && is_printable(message), what, message);
}

std::string_view check_failure_report(std::string_view report, std::initializer_list<std::string_view> file_names,
                                      std::initializer_list<std::string_view> statements, bool math_allowed) {
  const std::string_view start = "\r\nrun-time error ";
  check(report.substr(0, start.size()) == start, "a report starts with CR LF and 'run-time error '", report);
  // substr clamps, so a report cut short yields a code under five characters, which a later check
  // rejects.
  const std::string_view code = report.substr(start.size(), 5);
  const std::string_view rest = report.substr(start.size() + code.size());

  if (!code.empty() && code[0] == 'M') {
    check(math_allowed, "only a floating-point fault reports an M-code", report);
    for (const MathReport& m : MATH_REPORTS) {
      if (m.code != code) continue;
      check(rest == ": MATH\r\n- floating-point error: " + std::string(m.name) + "\r\n",
            "a floating-point fault's report names the fault of its code", report);
      return code;
    }
    // Reached only when the M-code matches none of MATH_REPORTS.
    broken_invariant("a floating-point fault reports M6101, M6103 or M6104", report);
  }

  check(code.size() == 5 && code[0] == 'F' && std::all_of(code.begin() + 1, code.end(), is_digit),
        "an input or output failure has an F-code of four digits", report);
  const std::size_t open = rest.find('(');
  check(rest.substr(0, 2) == ": " && open != std::string_view::npos,
        "the head line names the statement, then the file in parentheses", report);
  // For rest ": READ(FDftn.txt)" CR LF "- bad value" CR LF, the statement is READ, the file
  // FDftn.txt and the message bad value; a blank before the parenthesis would make the statement
  // check fail.
  const std::string_view statement = rest.substr(2, open - 2);
  check(contains(statements, statement), "the failing statement is one the target expects", report);
  check(statement != "READ" || contains(READ_FAILURE_CODES, code), "a read failure has one of the read codes",
        report);
  const std::size_t close = rest.find(")\r\n- ", open);
  check(close != std::string_view::npos && contains(file_names, rest.substr(open + 1, close - open - 1)),
        "the head line names a file of the run and ends, then the message line starts", report);
  // close + 5 skips the closing parenthesis, CR LF, the dash and the blank.
  const std::string_view message_line = rest.substr(close + 5);
  check(message_line.size() >= 2 && message_line.substr(message_line.size() - 2) == "\r\n",
        "the report ends with CR LF", report);
  check_one_printable_line(message_line.substr(0, message_line.size() - 2),
                           "the message is one line of printable ASCII");
  return code;
}

}  // namespace kest::fuzz

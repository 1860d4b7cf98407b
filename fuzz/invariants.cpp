#include "invariants.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kest::fuzz {

namespace {

// The codes of the failures a read statement on a readable file can end with.
constexpr std::string_view READ_FAILURE_CODES[] = {"F6100", "F6101", "F6102", "F6103", "F6104", "F6302",
                                                   "F6303", "F6501", "F6502", "F6503", "F6504"};

bool is_printable(std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// The bytes escaped, so that a finding's description is readable itself.
std::string shown(std::string_view bytes) {
  static constexpr char HEX_DIGITS[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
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
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  std::abort();
}

std::string_view check_read_failure_report(std::string_view report, std::string_view file_name) {
  const std::string_view start = "\r\nrun-time error ";
  check(report.substr(0, start.size()) == start, "a report starts with CR LF and 'run-time error '", report);
  const std::string_view code = report.substr(start.size(), 5);
  bool known = false;
  for (const std::string_view c : READ_FAILURE_CODES) known = known || c == code;
  check(known, "a read failure has one of the read codes", report);
  const std::string head_rest = ": READ(" + std::string(file_name) + ")\r\n- ";
  const std::size_t message_start = start.size() + code.size() + head_rest.size();
  check(report.substr(start.size() + code.size(), head_rest.size()) == head_rest,
        "the head line names the statement and the file, then the message line starts", report);
  check(report.size() >= message_start + 2 && report.substr(report.size() - 2) == "\r\n",
        "the report ends with CR LF", report);
  const std::string_view message = report.substr(message_start, report.size() - 2 - message_start);
  check(!message.empty() && is_printable(message), "the message is one line of printable ASCII", report);
  return code;
}

}  // namespace kest::fuzz

#pragma once
// Building expected list-directed records in tests: numbers right-justified in their fields
// (11 columns for INTEGER, 15 for REAL), one blank between numbers, CR LF at the end.
#include <initializer_list>
#include <string>

namespace kest::testing {

inline std::string field(std::size_t width, const std::string& text) {
  std::string f(width - text.size(), ' ');
  f += text;
  return f;
}
inline std::string integer_field(const std::string& text) { return field(11, text); }
inline std::string real_field(const std::string& text) { return field(15, text); }
// A record of INTEGER texts.
inline std::string integers(std::initializer_list<std::string> texts) {
  std::string record;
  for (const std::string& t : texts) {
    record += ' ';
    record += integer_field(t);
  }
  return record + "\r\n";
}
// A record of REAL texts.
inline std::string reals(std::initializer_list<std::string> texts) {
  std::string record;
  for (const std::string& t : texts) {
    record += ' ';
    record += real_field(t);
  }
  return record + "\r\n";
}

}  // namespace kest::testing

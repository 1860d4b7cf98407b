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
// A record of number texts in fields of the given width.
inline std::string numbers(std::size_t width, std::initializer_list<std::string> texts) {
  std::string record;
  for (const std::string& t : texts) {
    record += ' ';
    record += field(width, t);
  }
  return record + "\r\n";
}
inline std::string integers(std::initializer_list<std::string> texts) { return numbers(11, texts); }
inline std::string reals(std::initializer_list<std::string> texts) { return numbers(15, texts); }

}  // namespace kest::testing

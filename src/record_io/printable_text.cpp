/*
 * Escapes text byte by byte through one helper: printable ASCII is kept and every other byte
 * becomes a backslash, x and two lower-case hex digits. The two public forms differ only in
 * whether a backslash is doubled.
 */
#include "record_io/printable_text.hpp"

namespace kest {

namespace {

std::string escape(std::string_view text, bool escape_backslash) {
  static constexpr char hex_digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\' && escape_backslash) {
      out += "\\\\";
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out += c;
    } else {
      // The high nibble comes first, so byte 0x1B gives \x1b and byte 0xE9 gives \xe9.
      const char escaped[] = {'\\', 'x', hex_digits[byte >> 4], hex_digits[byte & 0xF]};
      out.append(escaped, sizeof escaped);
    }
  }
  return out;
}

}  // namespace

std::string printable(std::string_view text) { return escape(text, true); }

std::string printable_line(std::string_view text) { return escape(text, false); }

}  // namespace kest

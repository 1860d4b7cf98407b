#include "record_io/printable_text.hpp"

namespace kest {

namespace {

std::size_t escape(std::string_view text, char* out, std::size_t capacity, bool escape_backslash) {
  static constexpr char HEX_DIGITS[] = "0123456789abcdef";
  std::size_t n = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    char escaped[PRINTABLE_BYTES_PER_BYTE];
    std::size_t length = 0;
    if (byte == '\\' && escape_backslash) {
      escaped[length++] = '\\';
      escaped[length++] = '\\';
    } else if (byte >= 0x20 && byte <= 0x7E) {
      escaped[length++] = c;
    } else {
      escaped[length++] = '\\';
      escaped[length++] = 'x';
      escaped[length++] = HEX_DIGITS[byte >> 4];
      escaped[length++] = HEX_DIGITS[byte & 0xF];
    }
    if (length > capacity - n) break;
    for (std::size_t k = 0; k < length; ++k) out[n++] = escaped[k];
  }
  return n;
}

}  // namespace

std::size_t PRINTABLE_TEXT(std::string_view text, char* out, std::size_t capacity) {
  return escape(text, out, capacity, true);
}

std::string PRINTABLE(std::string_view text) {
  std::string out(text.size() * PRINTABLE_BYTES_PER_BYTE, '\0');
  out.resize(escape(text, out.data(), out.size(), true));
  return out;
}

std::string PRINTABLE_LINE(std::string_view text) {
  std::string out(text.size() * PRINTABLE_BYTES_PER_BYTE, '\0');
  out.resize(escape(text, out.data(), out.size(), false));
  return out;
}

}  // namespace kest

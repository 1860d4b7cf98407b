#include "outputs/figure/figure_text.hpp"

#include <array>

namespace kest::figure {

namespace {

struct Symbol {
  std::string_view utf8;
  std::string_view markup;
};

// The symbols a spectrum's notes or labels are likely to hold, in UTF-8, with giza's escapes.
constexpr std::array<Symbol, 6> symbols{{
    {"\xc3\x85", "\\A"},      // U+00C5, the letter A with ring above
    {"\xe2\x84\xab", "\\A"},  // U+212B, the Angstrom sign
    {"\xc2\xb5", "\\gm"},     // U+00B5, the micro sign
    {"\xce\xbc", "\\gm"},     // U+03BC, Greek mu
    {"\xce\xbb", "\\gl"},     // U+03BB, Greek lambda
    {"\xcf\x83", "\\gs"},     // U+03C3, Greek sigma
}};

bool markup_character(char c) { return c == '\\' || c == '^' || c == '_' || c == '{' || c == '}'; }

// The length of the UTF-8 sequence a lead byte starts (1 for a byte that starts none).
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xf0 && lead <= 0xf7) return 4;
  if (lead >= 0xe0) return 3;
  if (lead >= 0xc0) return 2;
  return 1;
}

}  // namespace

std::string literal_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c <= 0x7e) {
      if (markup_character(text[i])) out += '\\';
      out += text[i];
      ++i;
      continue;
    }
    bool known = false;
    for (const Symbol& s : symbols) {
      if (text.substr(i, s.utf8.size()) == s.utf8) {
        out += s.markup;
        i += s.utf8.size();
        known = true;
        break;
      }
    }
    if (known) continue;
    out += '?';
    // A whole UTF-8 sequence stands for one character; a stray byte for itself.
    std::size_t length = sequence_length(c);
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) {
        length = k;
        break;
      }
    }
    i += length;
  }
  return out;
}

std::string axis_label(const std::string& quantity, int power_of_ten, const std::string& unit) {
  std::string inside;
  if (power_of_ten != 0) inside = "10^{" + std::to_string(power_of_ten) + "}";
  if (!unit.empty()) inside += (inside.empty() ? "" : " ") + unit;
  return inside.empty() ? quantity : quantity + " (" + inside + ")";
}

}  // namespace kest::figure

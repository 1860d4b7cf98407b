#pragma once
// Texts of fixed length, filled with blanks on the right: the one-character codes of the
// records and the 80-character lines. Comparison treats the shorter text as if it were
// filled with blanks to the length of the longer; assignment copies what fits and fills
// the rest with blanks.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace kest {

// True when a and b match once the shorter is filled with blanks.
constexpr bool text_equal(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char ca = i < a.size() ? a[i] : ' ';
    const char cb = i < b.size() ? b[i] : ' ';
    if (ca != cb) return false;
  }
  return true;
}

// The text without its leading and trailing blanks.
constexpr std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

template <std::size_t N>
struct Text {
  static_assert(N > 0);
  // Zero bytes until the first assignment, as every program-wide text starts.
  std::array<char, N> chars{};

  constexpr Text() = default;
  constexpr Text(std::string_view s) { assign(s); }

  constexpr void assign(std::string_view s) {
    const std::size_t n = std::min(N, s.size());
    for (std::size_t i = 0; i < n; ++i) chars[i] = s[i];
    for (std::size_t i = n; i < N; ++i) chars[i] = ' ';
  }
  constexpr std::string_view view() const { return {chars.data(), N}; }

  friend constexpr bool operator==(const Text& a, std::string_view b) {
    return text_equal(a.view(), b);
  }
  template <std::size_t M>
  friend constexpr bool operator==(const Text& a, const Text<M>& b) {
    return text_equal(a.view(), b.view());
  }
};

using Code = Text<1>;    // one-character code letter
using Line80 = Text<80>; // one fixed-width text line

}  // namespace kest

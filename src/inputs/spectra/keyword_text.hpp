#pragma once
// Texts of FITS header values as compared and shown: without the blanks FITS pads them with, and
// in lower case where case does not matter.
#include <algorithm>
#include <cctype>
#include <string>

namespace kest::spectra {

inline std::string without_padding(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

inline std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace kest::spectra

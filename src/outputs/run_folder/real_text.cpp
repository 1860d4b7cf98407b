#include "outputs/run_folder/real_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace kest::run_folder {

namespace {

// main10's reading of a REAL: the nearest double first, refused when its magnitude is above the
// largest float, then the nearest float to it.
bool reads_back_as(const std::string& text, float value) {
  double read = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  return error == std::errc() && end == text.data() + text.size() &&
         std::fabs(read) <= static_cast<double>(std::numeric_limits<float>::max()) &&
         static_cast<float>(read) == value;
}

template <class Number>
std::string shortest(Number value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace

std::string real_text(float value) {
  // The shortest text of the float reads back to it when the float is read directly. Read by way
  // of a double it can land on the halfway point between two floats and round to the other one
  // (7.038531e-26 does), and for the largest float it reads as a double above that float, which
  // main10 refuses. Then the text of the float's exact double value is written: that double is
  // read exactly and converts to the float without rounding.
  std::string text = shortest(value);
  if (!reads_back_as(text, value)) text = shortest(static_cast<double>(value));
  return text;
}

std::string nearest_real_text(double value) { return real_text(static_cast<float>(value)); }

}  // namespace kest::run_folder

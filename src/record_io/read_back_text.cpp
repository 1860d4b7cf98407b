#include "record_io/read_back_text.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "record_io/value_conversion.hpp"

namespace kest {

namespace {

// A double's 17 significant digits always name it exactly, and every REAL is a double.
constexpr int exact_digits = 17;

template <class T>
bool reads_back(const std::string& text, T value) {
  T read{};
  const ValueText item_text{text, false, false};
  ValueFailure failure;
  if (!store_value(item_text, ReadItem(read), failure)) return false;
  return std::bit_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(read) ==
         std::bit_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(value);
}

std::string with_digits(double value, int digits) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

// The digits from the first nonzero digit to the last one, before any exponent.
int significant_digits(const std::string& text) {
  const std::string mantissa = text.substr(0, text.find_first_of("eE"));
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string::npos) return 1;
  const std::size_t last = mantissa.find_last_of("123456789");
  int digits = 0;
  for (std::size_t k = first; k <= last; ++k) digits += mantissa[k] >= '0' && mantissa[k] <= '9';
  return digits;
}

template <class T>
std::string value_text(T value) {
  char shortest[40];
  const auto [end, error] = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::general);
  std::string text(shortest, error == std::errc() ? end : shortest);
  if (reads_back(text, value)) return text;
  // The shortest text for a direct conversion can round twice on main10's way; one more digit
  // at a time, up to the digits that name the value exactly.
  for (int digits = significant_digits(text) + 1; digits <= exact_digits; ++digits) {
    text = with_digits(static_cast<double>(value), digits);
    if (reads_back(text, value)) return text;
  }
  throw std::logic_error("no text reads back as " + with_digits(static_cast<double>(value), exact_digits));
}

}  // namespace

std::string read_back_text(REAL value) { return value_text(value); }
std::string read_back_text(double value) { return value_text(value); }

}  // namespace kest

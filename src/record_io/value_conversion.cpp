#include "record_io/value_conversion.hpp"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "record_io/fp_traps.hpp"

namespace kest {
namespace {

const char* type_name(ReadItem::Type type) {
  switch (type) {
    case ReadItem::Type::INTEGER: return "an INTEGER";
    case ReadItem::Type::integer16: return "a 16-bit INTEGER";
    case ReadItem::Type::REAL: return "a REAL";
    case ReadItem::Type::double_precision: return "a double";
    case ReadItem::Type::text: return "a text";
  }
  return "an unknown";
}

bool is_integer_type(ReadItem::Type type) {
  return type == ReadItem::Type::INTEGER || type == ReadItem::Type::integer16;
}

// Fills the failure: the code and "'<value>' <what>", the value cut when long (its bytes as they
// are: the report shows any that is not printable as an escape). Returns false so that a caller
// can end with `return fail(...)`.
__attribute__((format(printf, 4, 5))) bool fail(ValueFailure& failure, const char* code,
                                                std::string_view value, const char* what_format, ...) {
  failure.code = code;
  const bool cut = value.size() > shown_value_chars;
  failure.message.assign(1, '\'');
  failure.message.append(value.substr(0, shown_value_chars)).append(cut ? "...' " : "' ");
  char what[160];
  va_list args;
  va_start(args, what_format);
  std::vsnprintf(what, sizeof what, what_format, args);
  va_end(args);
  failure.message.append(what);
  return false;
}

// The value of a digit in bases up to 36 (0-9, then a-z or A-Z), or 36 for any other character.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 36;
}

// An optional sign, then decimal digits or base#digits (base 2 to 36, empty base 16).
bool convert_integer(std::string_view s, std::int64_t lowest, std::int64_t highest,
                     ReadItem::Type type, std::int64_t& result, ValueFailure& failure) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  int base = 10;
  const std::size_t hash = s.find('#', i);
  if (hash != std::string_view::npos) {
    if (s.find('#', hash + 1) != std::string_view::npos) {
      return fail(failure, "F6302", s, "has a second '#' in base notation");
    }
    if (hash == i) {
      base = 16;
    } else {
      int written_base = 0;
      for (std::size_t k = i; k < hash; ++k) {
        if (s[k] < '0' || s[k] > '9') return fail(failure, "F6101", s, "is not %s value", type_name(type));
        if (written_base < 1000) written_base = written_base * 10 + (s[k] - '0');
      }
      if (written_base < 2 || written_base > 36) {
        return fail(failure, "F6303", s, "has a base outside 2 to 36");
      }
      base = written_base;
    }
    i = hash + 1;
  }
  if (i == s.size()) return fail(failure, "F6101", s, "is not %s value", type_name(type));

  // The magnitude is followed only up to just beyond the widest range, so it cannot overflow.
  constexpr std::uint64_t beyond_any_range = std::uint64_t{1} << 32;
  std::uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    const int d = digit_value(s[i]);
    if (d >= base) return fail(failure, "F6101", s, "is not %s value", type_name(type));
    if (magnitude < beyond_any_range) magnitude = magnitude * static_cast<std::uint64_t>(base) + d;
  }
  if (magnitude >= beyond_any_range) {
    return fail(failure, "F6100", s, "is outside the range of %s", type_name(type));
  }
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < lowest || value > highest) {
    return fail(failure, "F6100", s, "is outside the range of %s", type_name(type));
  }
  result = value;
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Checks the number form of a REAL or double value and writes the form strtod reads into out
// (at most value size + 2 bytes, zero-terminated): the sign and mantissa as written, then the
// exponent with the letter 'e', whether it was written with E, e, D, d or with its sign alone.
bool normalise_real(std::string_view s, char* out) {
  std::size_t i = 0;
  std::size_t o = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out[o++] = s[i++];
  int mantissa_digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (is_digit(s[i])) {
      ++mantissa_digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    out[o++] = s[i];
  }
  if (mantissa_digits == 0) return false;
  if (i < s.size()) {
    const char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (c != '+' && c != '-') {
      return false;
    }
    out[o++] = 'e';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out[o++] = s[i++];
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
      if (!is_digit(s[i])) return false;
      out[o++] = s[i];
    }
  }
  out[o] = '\0';
  return true;
}

// True unless the normalised number is certainly below 10^300 in magnitude: its integer digits
// (without leading zeros) and its exponent add up to at most 300. Only a larger one can overflow
// a double; underflow and inexact results are no faults.
bool may_overflow_a_double(const char* normalised) {
  const char* c = normalised;
  if (*c == '+' || *c == '-') ++c;
  while (*c == '0') ++c;
  long magnitude = 0;
  for (; is_digit(*c); ++c) ++magnitude;
  while (*c != '\0' && *c != 'e') ++c;
  if (*c == 'e') {
    ++c;
    const bool negative = *c == '-';
    if (*c == '+' || *c == '-') ++c;
    long exponent = 0;
    for (; is_digit(*c); ++c) exponent = exponent < 100000 ? exponent * 10 + (*c - '0') : exponent;
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude > 300;
}

// The nearest double to a normalised number, as strtod gives it, by the faster std::from_chars
// (which takes no leading "+"). False when the magnitude lies below the normal doubles, where
// from_chars gives no value.
bool nearest_double(const char* normalised, double& value) {
  const char* first = normalised[0] == '+' ? normalised + 1 : normalised;
  const char* last = first + std::strlen(first);
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last;
}

bool convert_real(std::string_view s, ReadItem::Type type, double& result, ValueFailure& failure) {
  char normalised[value_chars_kept + 3];
  if (s.size() > value_chars_kept || !normalise_real(s, normalised)) {
    return fail(failure, "F6103", s, "is not %s value", type_name(type));
  }
  double value;
  if (may_overflow_a_double(normalised)) {
    // Overflow is legal here: the result is checked below.
    TrapsHeld held;
    value = std::strtod(normalised, nullptr);
  } else if (!nearest_double(normalised, value)) {
    value = std::strtod(normalised, nullptr);  // a magnitude below the doubles: 0 or subnormal
  }
  if (std::isinf(value)) return fail(failure, "F6102", s, "is too large for a double");
  result = value;
  return true;
}

}  // namespace

bool store_value(const ValueText& value, const ReadItem& item, ValueFailure& failure) {
  const std::string_view s = value.chars;
  if (item.type == ReadItem::Type::text) {
    char* target = static_cast<char*>(item.target);
    const std::size_t n = s.size() < item.length ? s.size() : item.length;
    std::memcpy(target, s.data(), n);
    std::memset(target + n, ' ', item.length - n);
    return true;
  }
  if (value.quoted) {
    return fail(failure, "F6504", s, "is a quoted text, not %s value", type_name(item.type));
  }
  if (!s.empty() && s.front() == '(') {
    return fail(failure, "F6504", s, "is a value in parentheses, not %s value",
                type_name(item.type));
  }
  if (value.longer_than_kept) {
    return fail(failure, is_integer_type(item.type) ? "F6101" : "F6103", s,
                "is longer than %d characters: not %s value", static_cast<int>(value_chars_kept),
                type_name(item.type));
  }
  switch (item.type) {
    case ReadItem::Type::INTEGER: {
      std::int64_t v;
      if (!convert_integer(s, INT32_MIN, INT32_MAX, item.type, v, failure)) return false;
      *static_cast<std::int32_t*>(item.target) = static_cast<std::int32_t>(v);
      return true;
    }
    case ReadItem::Type::integer16: {
      std::int64_t v;
      if (!convert_integer(s, INT16_MIN, INT16_MAX, item.type, v, failure)) return false;
      *static_cast<std::int16_t*>(item.target) = static_cast<std::int16_t>(v);
      return true;
    }
    case ReadItem::Type::double_precision: {
      double v;
      if (!convert_real(s, item.type, v, failure)) return false;
      *static_cast<double*>(item.target) = v;
      return true;
    }
    case ReadItem::Type::REAL: {
      double v;
      if (!convert_real(s, item.type, v, failure)) return false;
      if (std::fabs(v) > static_cast<double>(FLT_MAX)) {
        return fail(failure, "F6104", s, "is too large for a REAL");
      }
      // Below the largest REAL the rounding cannot overflow; a tiny value becomes a subnormal
      // or zero REAL, which is no fault.
      *static_cast<REAL*>(item.target) = to_real(v);
      return true;
    }
    case ReadItem::Type::text: break;
  }
  return true;
}

}  // namespace kest

#include "record_io/number_text.hpp"

#include <array>
#include <bit>
#include <cstdint>

namespace kest {

int INTEGER_TEXT(std::int32_t value, char* out) {
  // The magnitude in unsigned arithmetic, so that -2147483648 needs no special case.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0u);
  int length = 0;
  if (value < 0) out[length++] = '-';
  while (count > 0) out[length++] = reversed[--count];
  return length;
}

namespace {

using u128 = unsigned __int128;

// The digits that the text of a REAL starts from: the first 18 significant digits of the
// exact decimal value (zeros where the exact value has fewer) and the decimal exponent p,
// so that the magnitude is 0.d1d2d3... x 10^p.
constexpr int EXACT_DIGITS = 18;
struct LeadingDigits {
  std::array<std::uint8_t, EXACT_DIGITS> digit{};
  int p = 0;
};

// An unsigned integer of up to 12 limbs of 32 bits, least significant first: enough for
// m x 5^k with m < 2^24 and k <= 149, the largest product a REAL needs (below 2^371).
class LimbNumber {
 public:
  static constexpr int LIMBS = 12;

  explicit LimbNumber(std::uint32_t value) { limb_[0] = value; used_ = value != 0u ? 1 : 0; }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < used_; ++i) {
      const std::uint64_t product = std::uint64_t{limb_[i]} * factor + carry;
      limb_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0u) limb_[used_++] = static_cast<std::uint32_t>(carry);
  }

  // Divides in place and returns the remainder.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = used_ - 1; i >= 0; --i) {
      const std::uint64_t part = (remainder << 32) | limb_[i];
      limb_[i] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    while (used_ > 0 && limb_[used_ - 1] == 0u) --used_;
    return static_cast<std::uint32_t>(remainder);
  }

  bool is_zero() const { return used_ == 0; }

 private:
  std::array<std::uint32_t, LIMBS> limb_{};
  int used_ = 0;
};

// Writes the decimal digits of m x 5^k (m > 0), most significant first, and returns their
// number; at most 112.
int digits_of_m_times_power_of_five(std::uint32_t m, int k, std::uint8_t* out) {
  constexpr std::uint32_t FIVE_TO_13 = 1220703125u;
  LimbNumber n(m);
  for (; k >= 13; k -= 13) n.multiply(FIVE_TO_13);
  std::uint32_t rest = 1;
  for (; k > 0; --k) rest *= 5u;
  n.multiply(rest);

  constexpr std::uint32_t CHUNK = 1000000000u;  // nine digits at a time
  std::uint8_t reversed[117];
  int count = 0;
  while (!n.is_zero()) {
    std::uint32_t chunk = n.divide(CHUNK);
    for (int i = 0; i < 9; ++i) {
      reversed[count++] = static_cast<std::uint8_t>(chunk % 10u);
      chunk /= 10u;
    }
  }
  while (count > 1 && reversed[count - 1] == 0u) --count;  // leading zeros of the top chunk
  for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

constexpr std::array<u128, 45> powers_of_five() {
  std::array<u128, 45> power{};
  power[0] = 1;
  for (std::size_t i = 1; i < power.size(); ++i) power[i] = power[i - 1] * 5u;
  return power;
}
// m x 5^k with m < 2^24 stays below 2^128 for k up to 44.
constexpr std::array<u128, 45> FIVE_TO = powers_of_five();

constexpr std::array<u128, 39> powers_of_ten() {
  std::array<u128, 39> power{};
  power[0] = 1;
  for (std::size_t i = 1; i < power.size(); ++i) power[i] = power[i - 1] * 10u;
  return power;
}
constexpr std::array<u128, 39> TEN_TO = powers_of_ten();

// The number of decimal digits of n > 0.
int decimal_digits(u128 n) {
  int count = 1;
  while (count < static_cast<int>(TEN_TO.size()) && n >= TEN_TO[static_cast<std::size_t>(count)]) ++count;
  return count;
}

// The first 18 digits of the whole number n > 0 (zeros after its own digits) and its digits'
// count: one division where the textbook way divides digit by digit.
LeadingDigits leading_digits_of(u128 n, int point_shift) {
  const int count = decimal_digits(n);
  const u128 first = count >= EXACT_DIGITS
                         ? n / TEN_TO[static_cast<std::size_t>(count - EXACT_DIGITS)]
                         : n * TEN_TO[static_cast<std::size_t>(EXACT_DIGITS - count)];
  std::uint64_t rest = static_cast<std::uint64_t>(first);
  LeadingDigits lead;
  for (int i = EXACT_DIGITS - 1; i >= 0; --i) {
    lead.digit[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(rest % 10u);
    rest /= 10u;
  }
  lead.p = count - point_shift;
  return lead;
}

// The leading digits of m x 2^e, m > 0.
LeadingDigits exact_leading_digits(std::uint32_t m, int e) {
  // An odd m keeps the power of five, and so the work, as small as the value allows.
  const int trailing = std::countr_zero(m);
  m >>= trailing;
  e += trailing;

  // A whole number below 2^128 (the largest REAL is below 2^128), or m / 2^k = m x 5^k / 10^k.
  if (e >= 0) return leading_digits_of(u128{m} << e, 0);
  const int point_shift = -e;
  if (point_shift < static_cast<int>(FIVE_TO.size())) {
    return leading_digits_of(u128{m} * FIVE_TO[static_cast<std::size_t>(point_shift)], point_shift);
  }
  std::uint8_t all[117];
  const int count = digits_of_m_times_power_of_five(m, point_shift, all);
  LeadingDigits lead;
  for (int i = 0; i < EXACT_DIGITS && i < count; ++i) lead.digit[static_cast<std::size_t>(i)] = all[i];
  lead.p = count - point_shift;
  return lead;
}

// Adds one to digit[last] and carries to the left. Returns true when the carry ran out of
// the leading digit; the digits are then 1 followed by zeros.
bool round_up_at(std::uint8_t* digit, int last) {
  for (int i = last; i >= 0; --i) {
    if (digit[i] < 9u) {
      ++digit[i];
      return false;
    }
    digit[i] = 0;
  }
  digit[0] = 1;
  return true;
}

}  // namespace

int REAL_TEXT(float value, char* out) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0u;
  const std::uint32_t biased_exponent = (bits >> 23) & 0xffu;
  const std::uint32_t fraction = bits & 0x7fffffu;

  int length = 0;
  if (biased_exponent == 0xffu) {
    // Never met in a run (overflow and invalid operations end it), but written sensibly.
    const char* text = fraction != 0u ? "NaN" : (negative ? "-Infinity" : "Infinity");
    while (*text != '\0') out[length++] = *text++;
    return length;
  }

  // The magnitude is m x 2^e.
  const std::uint32_t m = biased_exponent == 0u ? fraction : (fraction | 0x800000u);
  const int e = biased_exponent == 0u ? -149 : static_cast<int>(biased_exponent) - 150;

  // Seven significant digits (and the eighth for the rounding) and the exponent p.
  std::uint8_t digit[EXACT_DIGITS] = {};
  int p = 0;
  bool fixed_form = false;
  if (m != 0u) {
    LeadingDigits lead = exact_leading_digits(m, e);
    for (int i = 0; i < EXACT_DIGITS; ++i) digit[i] = lead.digit[static_cast<std::size_t>(i)];
    p = lead.p;
    // 18 digits to 17 by the 18th; p is taken after this step.
    if (digit[17] >= 5u && round_up_at(digit, 16)) ++p;
    fixed_form = p >= 1 && p <= 7;
    // 17 digits to 7 by the 8th alone; a carry out of the first digit raises p, the form stays.
    if (digit[7] >= 5u && round_up_at(digit, 6)) ++p;
    if (negative) out[length++] = '-';
  }

  constexpr int SIGNIFICANT = 7;
  constexpr int AFTER_POINT = 6;
  // Digit at a position counted from the first significant one; "0" beyond the seventh.
  auto put_digit = [&](int position) {
    out[length++] = static_cast<char>('0' + (position < SIGNIFICANT ? digit[position] : 0));
  };

  if (fixed_form) {
    // p stays at most 7 here: a carry into an eighth digit before the point would need a
    // REAL just below a power of ten from 10 to 10^7 whose eighth digit is 5 or more, and the
    // largest REAL below each of them has an eighth digit below 5 (from 2^23 on the REALs are
    // whole numbers). So the text keeps to 1 + 7 + 1 + 6 = 15 characters.
    int position = 0;
    for (; position < p; ++position) put_digit(position);
    out[length++] = '.';
    for (int i = 0; i < AFTER_POINT; ++i) put_digit(position++);
    return length;
  }

  put_digit(0);
  out[length++] = '.';
  for (int position = 1; position <= AFTER_POINT; ++position) put_digit(position);
  const int exponent = m != 0u ? p - 1 : 0;
  out[length++] = 'E';
  out[length++] = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;  // at most 45
  out[length++] = static_cast<char>('0' + magnitude / 10);
  out[length++] = static_cast<char>('0' + magnitude % 10);
  return length;
}

}  // namespace kest

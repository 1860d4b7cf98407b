#include "record_io/number_text.hpp"

#include <array>
#include <bit>
#include <cstdint>

namespace kest {

int write_integer_text(std::int32_t value, char* out) {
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

// The text of a REAL starts from the first 18 significant digits of its exact decimal value
// (zeros where the exact value has fewer), held as one whole number below 10^18, and the
// decimal exponent p, such that the magnitude is 0.d1d2d3... x 10^p.
constexpr int exact_digits = 18;
struct LeadingDigits {
  std::uint64_t digits;  // d1 d2 ... d18 as a whole number, 10^17 <= digits < 10^18
  int p;
};

constexpr std::array<u128, 39> powers_of_ten() {
  std::array<u128, 39> power{};
  power[0] = 1;
  for (std::size_t i = 1; i < power.size(); ++i) power[i] = power[i - 1] * 10u;
  return power;
}
constexpr std::array<u128, 39> ten_to = powers_of_ten();

constexpr std::array<u128, 45> powers_of_five() {
  std::array<u128, 45> power{};
  power[0] = 1;
  for (std::size_t i = 1; i < power.size(); ++i) power[i] = power[i - 1] * 5u;
  return power;
}
// m x 5^k with m < 2^24 stays below 2^128 for k up to 44.
constexpr std::array<u128, 45> five_to = powers_of_five();

// The number of decimal digits of n > 0: from its bit length (log10 2 is about 1233/4096),
// then one comparison.
int decimal_digits(u128 n) {
  const int bits = n >> 64 != 0u ? 128 - std::countl_zero(static_cast<std::uint64_t>(n >> 64))
                                 : 64 - std::countl_zero(static_cast<std::uint64_t>(n));
  const int at_most = ((bits - 1) * 1233) >> 12;  // 10^at_most <= 2^(bits-1) <= n
  // 10^39 is beyond 128 bits, and so beyond every n.
  if (at_most + 1 >= static_cast<int>(ten_to.size())) return at_most + 1;
  return n >= ten_to[static_cast<std::size_t>(at_most + 1)] ? at_most + 2 : at_most + 1;
}

// n / d for a quotient below 2^64: one machine division where the processor has one.
std::uint64_t divide_to_64_bits(u128 n, std::uint64_t d) {
#if defined(__x86_64__)
  std::uint64_t quotient, remainder;
  asm("divq %4"
      : "=a"(quotient), "=d"(remainder)
      : "a"(static_cast<std::uint64_t>(n)), "d"(static_cast<std::uint64_t>(n >> 64)), "rm"(d));
  return quotient;
#else
  return static_cast<std::uint64_t>(n / d);
#endif
}

// The leading digits of the whole number n > 0, whose value is n x 10^-point_shift.
LeadingDigits leading_digits_of(u128 n, int point_shift) {
  const int count = decimal_digits(n);
  std::uint64_t digits;
  if (count <= exact_digits) {
    digits = static_cast<std::uint64_t>(n * ten_to[static_cast<std::size_t>(exact_digits - count)]);
  } else if (count - exact_digits <= 19) {
    digits = divide_to_64_bits(n, static_cast<std::uint64_t>(ten_to[static_cast<std::size_t>(count - exact_digits)]));
  } else {
    digits = static_cast<std::uint64_t>(n / ten_to[static_cast<std::size_t>(count - exact_digits)]);
  }
  return {digits, count - point_shift};
}

// An unsigned integer of up to 12 limbs of 32 bits, least significant first: enough for
// m x 5^k with m < 2^24 and k <= 149, the largest product a REAL needs (below 2^371).
class LimbNumber {
 public:
  static constexpr int limbs = 12;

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
  std::array<std::uint32_t, limbs> limb_{};
  int used_ = 0;
};

// The leading digits of m x 5^k / 10^k for the tiny REALs whose m x 5^k passes 2^128: all the
// digits of m x 5^k, nine at a time.
LeadingDigits leading_digits_of_tiny(std::uint32_t m, int k) {
  constexpr std::uint32_t five_to_13 = 1220703125u;
  LimbNumber n(m);
  int rest_k = k;
  for (; rest_k >= 13; rest_k -= 13) n.multiply(five_to_13);
  std::uint32_t rest = 1;
  for (; rest_k > 0; --rest_k) rest *= 5u;
  n.multiply(rest);

  constexpr std::uint32_t chunk_divisor = 1000000000u;  // nine digits at a time
  std::uint8_t reversed[117];
  int count = 0;
  while (!n.is_zero()) {
    std::uint32_t chunk = n.divide(chunk_divisor);
    for (int i = 0; i < 9; ++i) {
      reversed[count++] = static_cast<std::uint8_t>(chunk % 10u);
      chunk /= 10u;
    }
  }
  while (count > 1 && reversed[count - 1] == 0u) --count;  // leading zeros of the top chunk
  std::uint64_t digits = 0;
  for (int i = 0; i < exact_digits; ++i) {
    digits = digits * 10u + (i < count ? reversed[count - 1 - i] : 0u);
  }
  return {digits, count - k};
}

// The leading digits of m x 2^e, m > 0.
LeadingDigits exact_leading_digits(std::uint32_t m, int e) {
  // An odd m keeps the power of five, and so the work, as small as the value allows.
  const int trailing = std::countr_zero(m);
  m >>= trailing;
  e += trailing;
  // A whole number below 2^128 (the largest REAL is below 2^128), or m / 2^k = m x 5^k / 10^k.
  if (e >= 0) return leading_digits_of(u128{m} << e, 0);
  const int k = -e;
  if (k < static_cast<int>(five_to.size())) {
    return leading_digits_of(u128{m} * five_to[static_cast<std::size_t>(k)], k);
  }
  return leading_digits_of_tiny(m, k);
}

// digits / 10, rounded by the digit dropped: 5 to 9 add one.
std::uint64_t drop_one_digit_rounding(std::uint64_t digits) {
  return digits / 10u + (digits % 10u >= 5u ? 1u : 0u);
}

constexpr std::uint64_t ten_to_7 = 10000000u;
constexpr std::uint64_t ten_to_9 = 1000000000u;
constexpr std::uint64_t ten_to_17 = 100000000000000000u;

}  // namespace

int write_real_text(REAL value, char* out) {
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

  // The seven significant digits as a whole number (0 for zero), and the exponent p.
  constexpr int significant = 7;
  std::uint64_t seven = 0;
  int p = 0;
  bool fixed_form = false;
  if (m != 0u) {
    const LeadingDigits lead = exact_leading_digits(m, e);
    p = lead.p;
    // 18 digits to 17 by the 18th; a carry into an eighteenth digit raises p, which is taken
    // after this step.
    std::uint64_t seventeen = drop_one_digit_rounding(lead.digits);
    if (seventeen == ten_to_17) {
      seventeen /= 10u;
      ++p;
    }
    fixed_form = p >= 1 && p <= 7;
    // 17 digits to 7 by the 8th alone; a carry out of the first digit raises p, the form stays.
    seven = drop_one_digit_rounding(seventeen / ten_to_9);
    if (seven == ten_to_7) {
      seven /= 10u;
      ++p;
    }
    if (negative) out[length++] = '-';
  }

  // The seven digits, most significant first.
  char digit[significant];
  for (int i = significant - 1; i >= 0; --i) {
    digit[i] = static_cast<char>('0' + seven % 10u);
    seven /= 10u;
  }
  constexpr int after_point = 6;
  // Digit at a position counted from the first significant one; "0" beyond the seventh.
  auto put_digit = [&](int position) { out[length++] = position < significant ? digit[position] : '0'; };

  if (fixed_form) {
    // p stays at most 7 here: a carry into an eighth digit before the point would need a
    // REAL just below a power of ten from 10 to 10^7 whose eighth digit is 5 or more, and the
    // largest REAL below each of them has an eighth digit below 5 (from 2^23 on the REALs are
    // whole numbers). So the text keeps to 1 + 7 + 1 + 6 = 15 characters.
    int position = 0;
    for (; position < p; ++position) put_digit(position);
    out[length++] = '.';
    for (int i = 0; i < after_point; ++i) put_digit(position++);
    return length;
  }

  put_digit(0);
  out[length++] = '.';
  for (int position = 1; position <= after_point; ++position) put_digit(position);
  const int exponent = m != 0u ? p - 1 : 0;
  out[length++] = 'E';
  out[length++] = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;  // at most 45
  out[length++] = static_cast<char>('0' + magnitude / 10);
  out[length++] = static_cast<char>('0' + magnitude % 10);
  return length;
}

}  // namespace kest

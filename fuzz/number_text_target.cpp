// The number text writer against the reader: the text of a REAL is its value rounded to 7
// significant digits by the rule of the records, and reading a written record gives back that
// rounding and the INTEGER unchanged.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_targets.hpp"
#include "invariants.hpp"
#include "read_statement.hpp"
#include "record_io/input_cursor.hpp"
#include "record_io/list_layout.hpp"
#include "record_io/list_reader.hpp"
#include "record_io/number_text.hpp"

namespace kest::fuzz {

namespace {

constexpr const char* FILE_NAME = "numbers.txt";

// A float's exact decimal expansion has at most 112 significant digits (the smallest subnormal,
// 2^-149, has 105); 150 digits after the point hold every one of them, the rest being zeros.
constexpr int EXACT_DECIMALS = 150;

// Cuts the decimal digits to `keep` and rounds by the first digit dropped alone (5 to 9 round
// up). A carry out of the first digit adds a leading 1 and raises the exponent p.
void round_digits(std::string& digits, std::size_t keep, int& p) {
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (!up) return;
  std::size_t i = keep;
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) {
    digits.insert(digits.begin(), '1');
    digits.resize(keep);
    ++p;
  } else {
    ++digits[i - 1];
  }
}

// The text of a REAL, built independently of the writer from the exact decimal digits that the C
// library prints: 18 digits reduced to 17 by the 18th, the form chosen by the exponent, then 7
// digits by the 8th; fixed form for 1 <= p <= 7, exponent form otherwise.
std::string expected_real_text(float value) {
  if (value == 0.0f) return "0.000000E+00";
  char exact[EXACT_DECIMALS + 16];
  std::snprintf(exact, sizeof exact, "%.*e", EXACT_DECIMALS, std::fabs(static_cast<double>(value)));
  std::string digits(1, exact[0]);
  digits.append(exact + 2, EXACT_DECIMALS);
  int p = std::atoi(std::strchr(exact, 'e') + 1) + 1;  // magnitude = 0.d1d2... x 10^p

  digits.resize(18);
  round_digits(digits, 17, p);
  const bool fixed = p >= 1 && p <= 7;
  round_digits(digits, 7, p);

  std::string text = value < 0.0f ? "-" : "";
  if (fixed) {
    digits.resize(static_cast<std::size_t>(p) + 6, '0');
    text += digits.substr(0, static_cast<std::size_t>(p)) + "." + digits.substr(static_cast<std::size_t>(p));
  } else {
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", p - 1 < 0 ? '-' : '+', std::abs(p - 1));
    text += digits.substr(0, 1) + "." + digits.substr(1) + exponent;
  }
  return text;
}

class CollectedRecords final : public RecordSink {
 public:
  void record(std::string_view text) override {
    file += text;
    file += "\r\n";
    ++count;
  }
  std::string file;
  int count = 0;
};

}  // namespace

void number_text_target(const std::uint8_t* data, std::size_t size) {
  std::uint32_t real_bits, integer_bits;
  if (size < sizeof real_bits + sizeof integer_bits) return;
  std::memcpy(&real_bits, data, sizeof real_bits);
  std::memcpy(&integer_bits, data + sizeof real_bits, sizeof integer_bits);
  const float value = std::bit_cast<float>(real_bits);
  const auto integer = static_cast<std::int32_t>(integer_bits);
  // A run never holds an infinity or a NaN.
  if (!std::isfinite(value)) return;

  char text[real_text_max];
  const std::string real_text(text, static_cast<std::size_t>(write_real_text(value, text)));
  check(real_text == expected_real_text(value), "the text of a REAL is its rounding to 7 digits",
        real_text + " instead of " + expected_real_text(value));
  const std::string integer_text(text, static_cast<std::size_t>(write_integer_text(integer, text)));
  check(integer_text == std::to_string(integer), "the text of an INTEGER is its decimal digits", integer_text);

  // Two records: the REAL and the INTEGER, then the INTEGER alone.
  CollectedRecords records;
  const WriteItem both[] = {WriteItem(value), WriteItem(integer)};
  const WriteItem alone[] = {WriteItem(integer)};
  lay_out_records(both, records);
  lay_out_records(alone, records);
  check(records.count == 2, "a REAL and an INTEGER fit one record", records.file);

  const MemoryFile file(records.file);
  InputCursor cursor;
  cursor.attach(file.fd(), FILE_NAME);
  float real_read = 0.0f;
  std::int32_t integer_read = 0;
  std::int16_t integer16_read = 0;
  const ReadItem first[] = {ReadItem(real_read), ReadItem(integer_read)};
  const ReadItem second[] = {ReadItem(integer16_read)};
  const std::optional<std::string> failure = run_read_statement([&] { read_list_items(cursor, first); });
  check(!failure, "a written record reads back", records.file + failure.value_or(""));
  // The nearest REAL to the 7-digit decimal, through the nearest double as the reader goes.
  const auto rounded = static_cast<float>(std::strtod(real_text.c_str(), nullptr));
  check(real_read == rounded, "the REAL read back is the nearest REAL to its 7-digit rounding", records.file);
  check(integer_read == integer, "the INTEGER reads back unchanged", records.file);

  const std::optional<std::string> narrow = run_read_statement([&] { read_list_items(cursor, second); });
  if (integer >= INT16_MIN && integer <= INT16_MAX) {
    check(!narrow && integer16_read == integer, "an INTEGER in the 16-bit range reads into a 16-bit INTEGER",
          records.file);
  } else {
    check(narrow && check_read_failure_report(*narrow, FILE_NAME) == "F6100",
          "an INTEGER outside the 16-bit range fails with F6100", records.file + narrow.value_or(""));
  }
}

}  // namespace kest::fuzz

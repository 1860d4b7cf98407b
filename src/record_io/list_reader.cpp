#include "record_io/list_reader.hpp"

#include <cstdint>
#include <cstdio>
#include <string>

#include "record_io/value_conversion.hpp"

namespace kest {
namespace {

constexpr int end_of_record = InputCursor::end_of_record;
constexpr int end_of_file = InputCursor::end_of_file;

bool is_blank(int c) { return c == ' ' || c == '\t'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_quote(int c) { return c == '\'' || c == '"'; }
// Blanks, tabs, a comma, a slash and the record's end end an unquoted value.
bool ends_unquoted_value(int c) { return c < 0 || is_blank(c) || c == ',' || c == '/'; }

// What the statement finds next: a value for `count` items in a row, `count` null values, or
// the slash that ends the statement.
struct Found {
  enum class Kind { value, nulls, slash, record_end };
  Kind kind;
  std::int64_t count = 1;
};

// Splits the bytes of one read statement into values, separators, null values and repeats.
// The value found last stays available through value() until the next call of next().
class ValueScanner {
 public:
  explicit ValueScanner(InputCursor& in) : in_(in) {}

  Found next() {
    pass_blanks();
    if (separator_pending_) {
      // A comma after the blanks belongs to the separator of the value before.
      separator_pending_ = false;
      if (in_.peek() == ',') {
        in_.advance();
        pass_blanks();
      }
    }
    const int c = in_.peek();
    if (within_record_ && c < 0) return {Found::Kind::record_end, 0};
    if (c == end_of_file) in_.fail("F6501", "end of file: a value is missing");
    if (c == ',') {
      in_.advance();
      return {Found::Kind::nulls, 1};
    }
    if (c == '/') return {Found::Kind::slash, 0};
    separator_pending_ = true;
    return read_value();
  }

  // From now on values are taken from the current record only: its end ends the statement.
  void stay_within_record() { within_record_ = true; }

  // Where the value found last stands in the file.
  ValueSpan span(bool repeated) const { return {value_start_, value_end_ - value_start_, repeated}; }

  ValueText value() const { return {{chars_, size_}, quoted_, longer_than_kept_}; }

 private:
  // Blanks, tabs and record ends; empty records are passed over (record ends only while the
  // statement may go on in the next record).
  void pass_blanks() {
    for (;;) {
      const int c = in_.peek();
      if (!is_blank(c) && (c != end_of_record || within_record_)) return;
      in_.advance();
    }
  }

  void start_value() {
    value_start_ = in_.position();
    size_ = 0;
    quoted_ = false;
    longer_than_kept_ = false;
  }

  void keep(int c) {
    if (size_ < value_chars_kept) {
      chars_[size_++] = static_cast<char>(c);
    } else {
      longer_than_kept_ = true;
    }
  }

  Found end_value(Found found) {
    value_end_ = in_.position();
    return found;
  }

  // A value at the reading position: a quoted text, an unquoted word, or a repeat r*.
  Found read_value() {
    start_value();
    if (is_quote(in_.peek())) {
      read_quoted();
      return {Found::Kind::value, 1};
    }
    // Digits followed by an asterisk are a repeat count; the count is followed only as far as
    // it can matter for the failures.
    bool digits_only = true;
    std::int64_t count = 0;
    for (;;) {
      const int c = in_.peek();
      if (ends_unquoted_value(c)) return end_value({Found::Kind::value, 1});
      if (c == '*' && digits_only && size_ > 0) {
        in_.advance();
        return read_repeated(count);
      }
      if (is_digit(c)) {
        if (count <= INT32_MAX) count = count * 10 + (c - '0');
      } else {
        digits_only = false;
      }
      keep(c);
      in_.advance();
    }
  }

  // What follows "r*": a separator (r null values), a quoted text or an unquoted word.
  Found read_repeated(std::int64_t count) {
    if (count == 0) fail_showing_kept("F6502", "", "has a repeat count of 0");
    if (count > INT32_MAX) {
      fail_showing_kept("F6100", "", "has a repeat count outside the range of an INTEGER");
    }
    start_value();
    const int first = in_.peek();
    if (ends_unquoted_value(first)) return {Found::Kind::nulls, count};
    if (is_quote(first)) {
      read_quoted();
      return {Found::Kind::value, count};
    }
    for (;;) {
      const int c = in_.peek();
      if (ends_unquoted_value(c)) return end_value({Found::Kind::value, count});
      if (c == '*') {
        char repeat[24];
        std::snprintf(repeat, sizeof repeat, "%lld*", static_cast<long long>(count));
        fail_showing_kept("F6503", repeat, "has a second asterisk in one value");
      }
      keep(c);
      in_.advance();
    }
  }

  // A quoted text runs to the next lone quote of its kind; a doubled quote stands for one. Its
  // line end and the first character of the next record are not part of it. The character
  // right after the closing quote ends the value whatever it is.
  void read_quoted() {
    const int quote = in_.peek();
    quoted_ = true;
    in_.advance();
    for (;;) {
      int c = in_.peek();
      if (c == end_of_record) {
        in_.advance();
        c = in_.peek();
        if (c == end_of_file) in_.fail("F6501", "end of file inside a quoted text");
        if (c >= 0) in_.advance();
        continue;
      }
      in_.advance();
      if (c == quote) {
        if (in_.peek() != quote) break;
        in_.advance();
      }
      keep(c);
    }
    value_end_ = in_.position();
    const int after = in_.peek();
    if (after >= 0 && !is_blank(after) && after != ',' && after != '/') in_.advance();
  }

  // Ends the run with a message "'<before><kept characters>*' <what>", the kept characters cut
  // when long: the value up to the asterisk just found.
  [[noreturn]] void fail_showing_kept(const char* code, std::string_view before, const char* what) {
    const bool cut = size_ > shown_value_chars || longer_than_kept_;
    std::string message(1, '\'');
    message.append(before).append(chars_, size_ > shown_value_chars ? shown_value_chars : size_);
    message.append(cut ? "...*' " : "*' ").append(what);
    in_.fail(code, message);
  }

  InputCursor& in_;
  char chars_[value_chars_kept];
  std::size_t size_ = 0;
  bool quoted_ = false;
  bool longer_than_kept_ = false;
  bool separator_pending_ = false;  // the value before has been read, not yet its separator
  bool within_record_ = false;      // the statement's values come from the current record only
  std::int64_t value_start_ = 0;    // file offsets of the value found last: first byte,
  std::int64_t value_end_ = 0;      // and the byte after it
};

// How far a statement's values went: the items reached (given a value or a null value) and,
// of those, the items given a value.
struct Handed {
  std::size_t reached = 0;
  std::size_t assigned = 0;
};

// Hands the values the scanner finds to the items in order, up to a slash or, when the scanner
// stays within its record, the record's end.
Handed hand_values(ValueScanner& scanner, InputCursor& in, std::span<const ReadItem> items,
                   std::span<ValueSpan> spans) {
  std::size_t next = 0, assigned = 0;
  while (next < items.size()) {
    const Found found = scanner.next();
    if (found.kind == Found::Kind::slash || found.kind == Found::Kind::record_end) break;
    const std::size_t left = items.size() - next;
    const std::size_t n =
        static_cast<std::uint64_t>(found.count) < left ? static_cast<std::size_t>(found.count) : left;
    if (found.kind == Found::Kind::value) {
      const ValueText value = scanner.value();
      for (std::size_t k = 0; k < n; ++k) {
        ValueFailure failure;
        if (!store_value(value, items[next + k], failure)) in.fail(failure.code, failure.message);
        if (!spans.empty()) spans[next + k] = scanner.span(found.count > 1);
      }
      assigned += n;
    }
    next += n;
  }
  return {next, assigned};
}

}  // namespace

std::int32_t read_list_items(InputCursor& in, std::span<const ReadItem> items,
                             std::span<ValueSpan> spans, std::span<const ReadItem> tail, std::string* rest) {
  for (ValueSpan& span : spans) span = ValueSpan{};
  if (items.empty()) {
    if (in.peek() == end_of_file) in.fail("F6501", "end of file: no record is left to read");
    in.skip_record();
    return 0;
  }
  ValueScanner scanner(in);
  const std::size_t reached = hand_values(scanner, in, items, spans).reached;
  std::int32_t tail_assigned = 0;
  if (reached == items.size() && !tail.empty()) {
    scanner.stay_within_record();
    tail_assigned = static_cast<std::int32_t>(hand_values(scanner, in, tail, {}).assigned);
  }
  if (rest != nullptr) {
    rest->clear();
    for (int c = in.peek(); reached == items.size() && c >= 0 && rest->size() < rest_bytes_kept; c = in.peek()) {
      rest->push_back(static_cast<char>(c));
      in.advance();
    }
  }
  // Values left on the record are never read.
  in.skip_record();
  return tail_assigned;
}

void read_text80(InputCursor& in, Line80& line) {
  if (in.peek() == end_of_file) in.fail("F6501", "end of file: no record is left to read");
  std::size_t n = 0;
  for (; n < line.chars.size(); ++n) {
    const int c = in.peek();
    if (c < 0) break;
    line.chars[n] = static_cast<char>(c);
    in.advance();
  }
  for (std::size_t k = n; k < line.chars.size(); ++k) line.chars[k] = ' ';
  in.skip_record();
}

}  // namespace kest

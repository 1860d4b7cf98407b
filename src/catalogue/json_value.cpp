/*
 * Parses JSON text into a JsonValue tree by recursive descent. The of_ factories build each kind
 * of value. Reader walks the text with one byte offset, at_, which each error message quotes.
 * value looks at the first byte after white space to choose object, array, string, a literal or a
 * number. object and array call value back one level deeper, so nesting past json_max_depth is
 * refused before recursion can grow without bound. document reads one value and then allows only
 * white space up to the end.
 */
#include "catalogue/json_value.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace kest::catalogue {

JsonValue JsonValue::of_boolean(bool b) {
  JsonValue v;
  v.type_ = Type::boolean;
  v.boolean_ = b;
  return v;
}

JsonValue JsonValue::of_number(double n) {
  JsonValue v;
  v.type_ = Type::number;
  v.number_ = n;
  return v;
}

JsonValue JsonValue::of_string(std::string s) {
  JsonValue v;
  v.type_ = Type::string;
  v.string_ = std::move(s);
  return v;
}

JsonValue JsonValue::of_array(std::vector<JsonValue> items) {
  JsonValue v;
  v.type_ = Type::array;
  v.items_ = std::move(items);
  return v;
}

JsonValue JsonValue::of_object(std::vector<Member> members) {
  JsonValue v;
  v.type_ = Type::object;
  v.members_ = std::move(members);
  return v;
}

// A linear search in written order, so the first of two members with one name is found; a value
// that is not an object has empty members_ and gives nullptr.
const JsonValue* JsonValue::find(std::string_view name) const {
  for (const Member& m : members_) {
    if (m.first == name) return &m.second;
  }
  return nullptr;
}

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  JsonValue document() {
    JsonValue v = value(0);
    skip_space();
    // Anything but white space after the value, as in "1 2", fails here.
    if (at_ < text_.size()) fail("text after the value");
    return v;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;

  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("at byte " + std::to_string(at_) + ": " + what);
  }

  void skip_space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  // '\0' stands for the end of the text; value tells it apart from a NUL byte in the text by
  // checking at_.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  void expect(char c) {
    skip_space();
    // White space is skipped first, so "{ \"a\" : 1 }" reads.
    if (at_ >= text_.size() || text_[at_] != c) fail(std::string("expected '") + c + "'");
    ++at_;
  }

  void literal(std::string_view word) {
    // substr shortens at the end of the text, so a cut-off "tru" fails instead of reading past the
    // end.
    if (text_.substr(at_, word.size()) != word) fail("not a JSON value");
    at_ += word.size();
  }

  JsonValue value(std::size_t depth) {
    if (depth > json_max_depth) fail("nested deeper than " + std::to_string(json_max_depth) + " levels");
    skip_space();
    switch (peek()) {
      case '{': return object(depth);
      case '[': return array(depth);
      case '"': return JsonValue::of_string(string());
      case 't': literal("true"); return JsonValue::of_boolean(true);
      case 'f': literal("false"); return JsonValue::of_boolean(false);
      case 'n': literal("null"); return JsonValue();
      // A NUL byte inside the text lands here as well and is refused as not a value.
      case '\0':
        if (at_ >= text_.size()) fail("the text ends where a value should be");
        fail("not a JSON value");
      // Every other first byte is tried as a number, which fails with "not a JSON value" when it
      // is no number.
      default: return JsonValue::of_number(number());
    }
  }

  JsonValue object(std::size_t depth) {
    ++at_;  // '{'
    std::vector<JsonValue::Member> members;
    skip_space();
    // Only right after '{' may '}' close; a trailing comma as in {"a":1,} fails because a member
    // name must follow.
    if (peek() == '}') {
      ++at_;
      return JsonValue::of_object(std::move(members));
    }
    for (;;) {
      skip_space();
      if (peek() != '"') fail("expected a member name");
      std::string name = string();
      expect(':');
      members.emplace_back(std::move(name), value(depth + 1));
      skip_space();
      if (peek() == ',') {
        ++at_;
        continue;
      }
      expect('}');
      return JsonValue::of_object(std::move(members));
    }
  }

  JsonValue array(std::size_t depth) {
    ++at_;  // '['
    std::vector<JsonValue> items;
    skip_space();
    // A trailing comma as in [1,] fails in value, since ']' is tried as a number.
    if (peek() == ']') {
      ++at_;
      return JsonValue::of_array(std::move(items));
    }
    for (;;) {
      items.push_back(value(depth + 1));
      skip_space();
      if (peek() == ',') {
        ++at_;
        continue;
      }
      expect(']');
      return JsonValue::of_array(std::move(items));
    }
  }

  unsigned hex4() {
    // Fewer than four bytes left fails before from_chars; end must reach all four digits, so
    // "12G4" fails, and an unsigned parse takes no sign.
    if (text_.size() - at_ < 4) fail("a \\u escape needs four hexadecimal digits");
    unsigned code = 0;
    const char* first = text_.data() + at_;
    const auto [end, error] = std::from_chars(first, first + 4, code, 16);
    if (error != std::errc() || end != first + 4) fail("a \\u escape needs four hexadecimal digits");
    at_ += 4;
    return code;
  }

  // Encodes a code point in one to four UTF-8 bytes; U+00E9 gives 0xC0 | 0x3 and 0x80 | 0x29, that
  // is C3 A9.
  static void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // A \u escape, with the second half of a surrogate pair when the first one asks for it.
  std::uint32_t unicode_escape() {
    const unsigned first = hex4();
    // A lone second half is refused, and a first half must be followed by a second, so no
    // surrogate reaches append_utf8.
    if (first >= 0xDC00 && first <= 0xDFFF) fail("a \\u escape starts with the second half of a surrogate pair");
    if (first < 0xD800 || first > 0xDBFF) return first;
    if (text_.substr(at_, 2) != "\\u") fail("a \\u escape lacks the second half of its surrogate pair");
    at_ += 2;
    const unsigned second = hex4();
    if (second < 0xDC00 || second > 0xDFFF) fail("a \\u escape lacks the second half of its surrogate pair");
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
  }

  std::string string() {
    ++at_;  // '"'
    std::string out;
    for (;;) {
      if (at_ >= text_.size()) fail("the text ends inside a string");
      const char c = text_[at_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) {
        // at_ steps back so the error names the byte of the control character itself; the unknown
        // escape below does the same.
        --at_;
        fail("a control character inside a string");
      }
      if (c != '\\') {
        // Bytes of 0x80 and above pass as they stand, with no UTF-8 check.
        out += c;
        continue;
      }
      if (at_ >= text_.size()) fail("the text ends inside a string");
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': append_utf8(out, unicode_escape()); break;
        default: --at_; fail("an unknown escape in a string");
      }
    }
  }

  // The JSON grammar of a number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  double number() {
    const std::size_t start = at_;
    const auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ - from;
    };
    if (peek() == '-') ++at_;
    // A leading 0 takes no more digits, so "012" reads 0, and document then fails on the 1 left
    // over.
    if (peek() == '0') {
      ++at_;
    } else if (digits() == 0) {
      // A lone "-" or a first byte that is no digit resets at_ so the error names where the value
      // began.
      at_ = start;
      fail("not a JSON value");
    }
    if (peek() == '.') {
      ++at_;
      if (digits() == 0) fail("a number needs digits after its decimal point");
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (digits() == 0) fail("a number needs digits in its exponent");
    }
    double v = 0;
    const char* first = text_.data() + start;
    // The range ends where the grammar stopped, so from_chars reads only checked bytes; 1e400 and
    // 1e-400 both give result_out_of_range.
    const auto [end, error] = std::from_chars(first, text_.data() + at_, v);
    if (error == std::errc::result_out_of_range) {
      // A number too small for a normal double reads as its subnormal or zero neighbour, as
      // strtod rounds it; one too large is refused (no double holds it).
      const std::string copy(text_.substr(start, at_ - start));
      v = std::strtod(copy.c_str(), nullptr);
      // strtod gives an infinity for a number too large and a magnitude below 1 for one too small,
      // so this test tells them apart: 1e-400 reads as 0 and 1e400 fails.
      if (!std::isfinite(v) || std::fabs(v) >= 1) {
        at_ = start;
        fail("a number beyond the range of a double");
      }
      return v;
    }
    if (error != std::errc() || end != text_.data() + at_) {
      at_ = start;
      fail("not a JSON value");
    }
    return v;
  }
};

}  // namespace

// A Reader lives for one call, so each parse starts at byte 0.
JsonValue parse_json(std::string_view text) { return Reader(text).document(); }

}  // namespace kest::catalogue

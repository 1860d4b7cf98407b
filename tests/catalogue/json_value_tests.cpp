// The JSON reader of the catalogue: the values of valid documents (numbers to the double written,
// escapes and surrogate pairs to UTF-8, members in the order written) and a one-line refusal,
// with its byte offset, of every document that is not JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "catalogue/json_value.hpp"

namespace kest::catalogue {
namespace {

TEST(JsonValue, NumbersReadAsTheDoublesWritten) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"0", 0.0},
      {"-0.5", -0.5},
      {"242.82001030227406", 242.82001030227406},
      {"0.1", 0.1},
      {"1e-320", 1e-320},  // subnormal: strtod's neighbour, not a refusal
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"1.7976931348623157e+308", 1.7976931348623157e+308},
      {"12E2", 1200.0},
  };
  for (const Case& c : cases) {
    const JsonValue v = parse_json(c.text);
    ASSERT_TRUE(v.is_number()) << c.text;
    EXPECT_EQ(v.number(), c.value) << c.text;
  }
}

TEST(JsonValue, ObjectsKeepTheirOrderAndStringsTheirEscapes) {
  // The raw text has spaces before and after the top-level object, so surrounding whitespace must
  // be accepted. Its keys are written "z" before "a", so reading them back in that order shows
  // that members keep the order written rather than being sorted.
  const JsonValue v = parse_json(
      R"( {"z": [1, true, null, false], "a": "tab\tquote\" slash\/ \u00e9 \ud83d\ude00", "m": {}} )");
  ASSERT_TRUE(v.is_object());
  ASSERT_EQ(v.members().size(), 3u);
  EXPECT_EQ(v.members()[0].first, "z");
  EXPECT_EQ(v.members()[1].first, "a");
  const JsonValue& list = *v.find("z");
  ASSERT_EQ(list.items().size(), 4u);
  EXPECT_EQ(list.items()[0].number(), 1.0);
  EXPECT_TRUE(list.items()[1].boolean());
  EXPECT_TRUE(list.items()[2].is_null());
  EXPECT_EQ(list.items()[3].type(), JsonValue::Type::boolean);
  EXPECT_FALSE(list.items()[3].boolean());
  EXPECT_EQ(v.find("a")->string(), "tab\tquote\" slash/ \xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_TRUE(v.find("m")->is_object());
  // A missing key gives a null pointer rather than an exception.
  EXPECT_EQ(v.find("absent"), nullptr);
}

TEST(JsonValue, WhatIsNotJsonIsRefusedWithItsPlace) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"", "at byte 0: the text ends where a value should be"},
      {"{\"a\": 1,}", "at byte 8: expected a member name"},
      {"[1, 2", "at byte 5: expected ']'"},
      {"[1 2]", "at byte 3: expected ']'"},
      {"{\"a\" 1}", "at byte 5: expected ':'"},
      {"01", "at byte 1: text after the value"},
      {"1.", "at byte 2: a number needs digits after its decimal point"},
      {"1e+", "at byte 3: a number needs digits in its exponent"},
      {"-", "at byte 0: not a JSON value"},
      {"1e400", "at byte 0: a number beyond the range of a double"},
      {"NaN", "at byte 0: not a JSON value"},
      {"tru", "at byte 0: not a JSON value"},
      {"\"open", "at byte 5: the text ends inside a string"},
      {"\"a\nb\"", "at byte 2: a control character inside a string"},
      {"\"\\x\"", "at byte 2: an unknown escape in a string"},
      {"\"\\u12\"", "at byte 3: a \\u escape needs four hexadecimal digits"},
      {"\"\\ud83d\"", "at byte 7: a \\u escape lacks the second half of its surrogate pair"},
      {"\"\\ude00\"", "at byte 7: a \\u escape starts with the second half of a surrogate pair"},
      {"1 2", "at byte 2: text after the value"},
  };
  for (const Case& c : cases) {
    // parse_json must throw std::runtime_error with exactly the message. Returning normally is
    // recorded with ADD_FAILURE, so the loop still goes on to the remaining cases.
    try {
      parse_json(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}

TEST(JsonValue, NestingIsBoundedSoThatNoFileExhaustsTheStack) {
  // json_max_depth + 1 nested arrays are accepted and json_max_depth + 2 are refused, which pins
  // the limit to the exact level.
  const std::string deepest_allowed = std::string(json_max_depth + 1, '[') + std::string(json_max_depth + 1, ']');
  EXPECT_TRUE(parse_json(deepest_allowed).is_array());
  const std::string too_deep = std::string(json_max_depth + 2, '[') + std::string(json_max_depth + 2, ']');
  EXPECT_THROW(parse_json(too_deep), std::runtime_error);
  // A million brackets: refused, not a crash.
  EXPECT_THROW(parse_json(std::string(1000000, '[')), std::runtime_error);
}

}  // namespace
}  // namespace kest::catalogue

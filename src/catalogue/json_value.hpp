#pragma once
// A JSON document read whole into values (RFC 8259): the catalogue reads fit-report.json with it.
// Objects keep their members in the order written, so that what a report lists first comes
// first. Numbers are doubles, read with the nearest rounding (std::from_chars), so that a number
// written with 17 significant digits reads back as the double that was written.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kest::catalogue {

class JsonValue {
 public:
  enum class Type { null, boolean, number, string, array, object };
  using Member = std::pair<std::string, JsonValue>;

  JsonValue() = default;
  static JsonValue of_boolean(bool b);
  static JsonValue of_number(double v);
  static JsonValue of_string(std::string s);
  static JsonValue of_array(std::vector<JsonValue> items);
  static JsonValue of_object(std::vector<Member> members);

  Type type() const { return type_; }
  bool is_null() const { return type_ == Type::null; }
  bool is_number() const { return type_ == Type::number; }
  bool is_string() const { return type_ == Type::string; }
  bool is_array() const { return type_ == Type::array; }
  bool is_object() const { return type_ == Type::object; }

  // The value itself; each is meaningful only for its type (false, 0, "" or empty otherwise).
  bool boolean() const { return boolean_; }
  double number() const { return number_; }
  const std::string& string() const { return string_; }
  const std::vector<JsonValue>& items() const { return items_; }
  const std::vector<Member>& members() const { return members_; }

  // The member of an object with that name (the first, if written twice); nullptr when there is
  // none or this is not an object.
  const JsonValue* find(std::string_view name) const;

 private:
  Type type_ = Type::null;
  bool boolean_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<JsonValue> items_;
  std::vector<Member> members_;
};

// Deeper nesting is refused, so that a hostile file cannot exhaust the stack.
inline constexpr std::size_t json_max_depth = 64;

// Reads a whole document: one value with only white space around it. Throws std::runtime_error
// whose message names the problem and its byte offset ("at byte 17: expected ':'").
JsonValue parse_json(std::string_view text);

}  // namespace kest::catalogue

#pragma once
// One printable line out of arbitrary bytes, for the messages of failure reports: a value read
// from a user's file may hold control bytes, escape sequences or bytes of another character set,
// none of which may reach the terminal raw.
#include <string>
#include <string_view>

namespace kest {

// The text with every printable ASCII byte (0x20 to 0x7E) kept but the backslash, which becomes
// "\\"; any other byte becomes "\x" and two lower-case hex digits.
std::string printable(std::string_view text);

// A message line for a terminal: every byte outside printable ASCII shown as "\x" and two
// hex digits, a backslash left as it is. For the error lines of the companion commands, whose
// messages may already show a value escaped by printable: escaping them again would double
// their backslashes.
std::string printable_line(std::string_view text);

}  // namespace kest

#pragma once
// One printable line out of arbitrary bytes, for the messages of failure reports: a value read
// from a user's file may hold control bytes, escape sequences or bytes of another character set,
// none of which may reach the terminal raw.
#include <cstddef>
#include <string>
#include <string_view>

namespace kest {

// Longest text that one byte can become: "\xHH".
inline constexpr std::size_t PRINTABLE_BYTES_PER_BYTE = 4;

// Copies text to out, at most capacity bytes, keeping every printable ASCII byte (0x20 to 0x7E)
// but the backslash, which becomes "\\"; any other byte becomes "\x" and two lower-case hex
// digits. An escape that does not fit whole is left out, and so is everything after it.
// Returns the number of bytes written (no terminating zero).
std::size_t PRINTABLE_TEXT(std::string_view text, char* out, std::size_t capacity);

// The whole text with the same escapes.
std::string PRINTABLE(std::string_view text);

// A message line for a terminal: every byte outside printable ASCII shown as "\x" and two
// hex digits, a backslash left as it is. For the error lines of the companion commands, whose
// messages may already show a value escaped by PRINTABLE: escaping them again would double
// their backslashes.
std::string PRINTABLE_LINE(std::string_view text);

}  // namespace kest

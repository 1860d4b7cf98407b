#pragma once
// Writing bytes to a file descriptor, whole, with nothing but system calls: usable from the
// floating-point trap handler.
#include <cstddef>
#include <string_view>

namespace kest {

// Writes all bytes; returns 0, or the errno of the failed write.
int write_all(int fd, const char* bytes, std::size_t count);
inline int write_all(int fd, std::string_view text) { return write_all(fd, text.data(), text.size()); }

}  // namespace kest

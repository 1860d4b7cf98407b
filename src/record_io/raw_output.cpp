/*
 * Loops on write until every byte is out, resuming after partial writes and interrupted calls; any
 * other failure returns its errno at once.
 */
#include "record_io/raw_output.hpp"

#include <cerrno>
#include <unistd.h>

namespace kest {

int write_all(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace kest

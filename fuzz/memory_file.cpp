/*
 * Puts the bytes in an anonymous memfd_create file, looping because write may take fewer at once,
 * then rewinds it for readers.
 */
#include "memory_file.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

namespace kest::fuzz {

MemoryFile::MemoryFile(std::string_view bytes) : fd_(::memfd_create("kest-fuzz", MFD_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error("cannot create a memory file");
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n <= 0) throw std::runtime_error("cannot write a memory file");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::lseek(fd_, 0, SEEK_SET);
}

MemoryFile::~MemoryFile() { ::close(fd_); }

std::string MemoryFile::bytes() const {
  std::string all;
  char block[4096];
  ssize_t n;
  // pread leaves the shared offset untouched, so a reader's position survives; the loop ends at
  // end of file or on a read error.
  for (off_t at = 0; (n = ::pread(fd_, block, sizeof block, at)) > 0; at += n) {
    all.append(block, static_cast<std::size_t>(n));
  }
  return all;
}

}  // namespace kest::fuzz

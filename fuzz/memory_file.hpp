#pragma once
// A file held in memory, for the fuzz targets: bytes that the record layer reads through a file
// descriptor without touching the disk.
#include <string>
#include <string_view>

namespace kest::fuzz {

// A file of the given bytes, open for reading and writing at its first byte.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  int fd() const { return fd_; }
  // Everything the file holds now, whatever its position.
  std::string bytes() const;

 private:
  int fd_ = -1;
};

}  // namespace kest::fuzz

#pragma once
// Running read statements of the record layer outside a run: over bytes held in memory, with the
// run's floating-point traps, catching the end of the run that a failing statement causes.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kest::fuzz {

// A file of the given bytes, held in memory and open for reading at its first byte.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Runs one read statement with the floating-point traps of the run enabled. Returns nothing when
// the statement returned, or the failure report it wrote to standard error when it ended the run
// (which must end with exit status 1).
std::optional<std::string> run_read_statement(const std::function<void()>& statement);

}  // namespace kest::fuzz

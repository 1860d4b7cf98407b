#pragma once
// Capturing what a run writes to standard output or standard error: the run writes raw bytes to
// the file descriptor, which goes to a memory file while a CapturedOutput lives.
#include <string>

#include "memory_file.hpp"

namespace kest::fuzz {

class CapturedOutput {
 public:
  // Sends the file descriptor fd (STDOUT_FILENO or STDERR_FILENO) to a memory file.
  explicit CapturedOutput(int fd);
  // Gives fd back its file.
  ~CapturedOutput();
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  // The bytes written to fd so far.
  std::string bytes() const { return capture_.bytes(); }

 private:
  MemoryFile capture_;
  int fd_;
  int saved_;
};

}  // namespace kest::fuzz

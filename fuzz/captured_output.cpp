/*
 * Sends a file descriptor into a memory file while the object lives, keeping a duplicate to
 * restore it.
 */
#include "captured_output.hpp"

#include <unistd.h>

#include <stdexcept>

namespace kest::fuzz {

CapturedOutput::CapturedOutput(int fd) : capture_(""), fd_(fd), saved_(::dup(fd)) {
  // The duplicate is taken before dup2 replaces the descriptor, or the original target would be
  // lost.
  if (saved_ < 0 || ::dup2(capture_.fd(), fd_) < 0) throw std::runtime_error("cannot capture an output");
}

CapturedOutput::~CapturedOutput() {
  ::dup2(saved_, fd_);
  ::close(saved_);
}

}  // namespace kest::fuzz

#include "read_statement.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cfenv>
#include <stdexcept>

#include "invariants.hpp"
#include "record_io/record_io.hpp"

namespace kest::fuzz {

namespace {

void write_whole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) throw std::runtime_error("cannot write a memory file");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Standard error goes to a memory file while it lives; the bytes written meanwhile are kept.
class CapturedStandardError {
 public:
  CapturedStandardError() : capture_(""), saved_(::dup(STDERR_FILENO)) {
    if (saved_ < 0 || ::dup2(capture_.fd(), STDERR_FILENO) < 0) {
      throw std::runtime_error("cannot capture standard error");
    }
  }
  ~CapturedStandardError() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  std::string bytes() const {
    std::string all;
    char block[512];
    ssize_t n;
    ::lseek(capture_.fd(), 0, SEEK_SET);
    while ((n = ::read(capture_.fd(), block, sizeof block)) > 0) all.append(block, static_cast<std::size_t>(n));
    return all;
  }

 private:
  MemoryFile capture_;
  int saved_;
};

// The traps of the run while it lives: invalid operation, division by zero and overflow raise
// SIGFPE, which the sanitizers report as a crash.
class RunTraps {
 public:
  RunTraps() {
    std::feclearexcept(FE_ALL_EXCEPT);
    ::feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  }
  ~RunTraps() {
    ::fedisableexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  RunTraps(const RunTraps&) = delete;
  RunTraps& operator=(const RunTraps&) = delete;
};

}  // namespace

MemoryFile::MemoryFile(std::string_view bytes) : fd_(::memfd_create("kest-fuzz", MFD_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error("cannot create a memory file");
  write_whole(fd_, bytes);
  ::lseek(fd_, 0, SEEK_SET);
}

MemoryFile::~MemoryFile() { ::close(fd_); }

std::optional<std::string> run_read_statement(const std::function<void()>& statement) {
  std::optional<int> exit_status;
  std::string written;
  {
    CapturedStandardError captured;
    try {
      const RunTraps traps;
      statement();
    } catch (const RunEnded& end) {
      exit_status = end.exit_status;
    } catch (const RunFailure& failure) {
      // main10 writes the failure's report as the run ends.
      exit_status = END_RUN_WITH_FAILURE(failure);
    }
    written = captured.bytes();
  }
  if (!exit_status) {
    check(written.empty(), "a read statement that returns writes nothing to standard error", written);
    return std::nullopt;
  }
  check(*exit_status == 1, "a failing read statement ends the run with exit status 1", written);
  return written;
}

}  // namespace kest::fuzz

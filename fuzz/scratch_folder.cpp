/*
 * Gives each fuzz input a fresh mkdtemp folder, in /dev/shm when that is writable, and makes it
 * the current directory so code under test can use bare names. The destructor returns to the saved
 * directory and deletes the whole tree. write and read move whole files through raw descriptors,
 * and read gives nothing for a missing or non-plain file.
 */
#include "scratch_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace kest::fuzz {

namespace {

// The memory file system of Linux: creating and removing a folder there costs microseconds,
// against hundreds on a disk, where it would take most of an execution's time.
constexpr const char* MEMORY_FILE_SYSTEM = "/dev/shm";

std::filesystem::path folder_for_scratch() {
  if (::access(MEMORY_FILE_SYSTEM, W_OK | X_OK) == 0) return MEMORY_FILE_SYSTEM;
  return std::filesystem::temp_directory_path();
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::string pattern = (folder_for_scratch() / "kest-fuzz-run-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
  // Holding the old directory as a descriptor lets the destructor return there with fchdir without
  // keeping its path.
  previous_directory_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (previous_directory_ < 0 || ::chdir(path_.c_str()) != 0) {
    throw std::runtime_error("cannot enter the temporary folder " + path_);
  }
}

ScratchFolder::~ScratchFolder() {
  // Failures are ignored because a destructor must not throw; remove_all takes an error_code for
  // the same reason.
  [[maybe_unused]] const int ignored = ::fchdir(previous_directory_);
  ::close(previous_directory_);
  std::error_code ignored_error;
  std::filesystem::remove_all(path_, ignored_error);
}

void ScratchFolder::write(const char* name, std::string_view bytes) const {
  const int fd = ::open(path_of(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path_of(name));
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot write " + path_of(name));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

std::optional<std::string> ScratchFolder::read(const char* name) const {
  const int fd = ::open(path_of(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> bytes;
  // A directory or other non-plain file under that name gives nothing, like a missing one.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    bytes.emplace();
    char block[4096];
    ssize_t n;
    while ((n = ::read(fd, block, sizeof block)) > 0) bytes->append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace kest::fuzz

/*
 * Reads input files whole, and puts output files in place all together. Each output is first
 * written whole to a temporary file beside its name. Only when every temporary exists are they
 * renamed over the names, in the order given. A read problem raises FitInputError, and a write
 * problem raises FitFailure; both name the file and give the system's message.
 */
#include "fit/fit_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fit/fit_errors.hpp"

namespace kest::fit {

namespace {

std::string system_error(int error) { return std::strerror(error); }

// Writes the bytes to a new temporary file beside `name`; returns its name.
std::string write_temporary(const std::string& name, const std::string& bytes) {
  // mkstemp fills in the six X's in place, so afterwards `temporary` holds the name actually
  // created; being in the same folder keeps the later rename on one file system.
  std::string temporary = name + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw FitFailure(name + ": cannot write: " + system_error(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried; a write of zero bytes counts as a failure, so the loop
    // cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      throw FitFailure(name + ": cannot write: " + system_error(error));
    }
    done += static_cast<std::size_t>(n);
  }
  // Readable as a file made with the usual permissions would be.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // mkstemp creates the file readable by its owner alone; fchmod widens that to 0666 less the
  // umask, for example 0644 under umask 022.
  if (::fchmod(fd, 0666 & ~mask) != 0 || ::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw FitFailure(name + ": cannot write: " + system_error(error));
  }
  return temporary;
}

}  // namespace

std::string READ_WHOLE_FILE(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) throw FitInputError(name + ": cannot read: " + system_error(errno));
  std::string bytes;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw FitInputError(name + ": cannot read");
  return bytes;
}

void WRITE_FILES(const std::vector<std::pair<std::string, std::string>>& files) {
  // A name taken by something other than a plain file would stop a rename half way.
  for (const auto& [name, bytes] : files) {
    struct stat s {};
    if (::stat(name.c_str(), &s) == 0 && !S_ISREG(s.st_mode)) {
      throw FitFailure(name + ": cannot write: the name is taken by something that is not a plain file");
    }
  }
  std::vector<std::string> temporaries;
  try {
    // temporaries[k] belongs to files[k]; if any write throws, the temporaries already made are
    // removed before the error goes on.
    for (const auto& [name, bytes] : files) temporaries.push_back(write_temporary(name, bytes));
  } catch (...) {
    for (const std::string& t : temporaries) ::unlink(t.c_str());
    throw;
  }
  for (std::size_t k = 0; k < files.size(); ++k) {
    if (::rename(temporaries[k].c_str(), files[k].first.c_str()) != 0) {
      const int error = errno;
      // Names renamed before k already hold their new contents; only the temporaries from k on are
      // removed.
      for (std::size_t later = k; later < temporaries.size(); ++later) ::unlink(temporaries[later].c_str());
      throw FitFailure(files[k].first + ": cannot write: " + system_error(error));
    }
  }
}

}  // namespace kest::fit

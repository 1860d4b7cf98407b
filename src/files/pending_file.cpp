/*
 * Writes files through a hidden temporary made beside the target, which write fills and syncs and
 * commit gives the target's name. A rename replaces whatever is there, while with Replace::no a
 * hard link fails on an existing name and the temporary is then unlinked. The destructor unlinks a
 * temporary that was never committed, so a throw anywhere before commit leaves nothing behind.
 */
#include "files/pending_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "errors/command_error.hpp"

namespace kest {

namespace fs = std::filesystem;

namespace {

std::string failure(const fs::path& path, const char* what, int error) {
  return path.string() + ": " + what + ": " + std::strerror(error);
}

// The permissions a new file gets: read and write for all, less the umask, like any editor's.
mode_t new_file_mode() {
  // The umask can be read only by setting it, so it is set to 0 and restored at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

PendingFile::PendingFile(fs::path target, std::string_view extension, std::string what)
    : target_(std::move(target)), what_(std::move(what)) {
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    throw input_error(target_.string() + ": the folder " + folder.string() + " does not exist");
  }
  // ".NAME.XXXXXX.EXT" beside the target: hidden, unique, with the extension kept.
  const std::string name = target_.filename().string();
  // The extension is cut only when the name ends with it: "plot.png" with ".png" gives the pattern
  // ".plot.XXXXXX.png", and mkstemps replaces the six X before the extension.
  const std::string stem = name.size() >= extension.size() && name.ends_with(extension)
                               ? name.substr(0, name.size() - extension.size())
                               : name;
  std::string pattern = (folder / ("." + stem + ".XXXXXX" + std::string(extension))).string();
  const int fd = ::mkstemps(pattern.data(), static_cast<int>(extension.size()));
  if (fd < 0) throw work_failure(failure(target_, "cannot create a file beside it", errno));
  // mkstemps makes the file with mode 0600; fchmod widens it to the usual mode, and errno is saved
  // before close can overwrite it.
  const bool made = ::fchmod(fd, new_file_mode()) == 0;
  const int error_made = errno;
  ::close(fd);
  temporary_ = pattern;
  if (!made) throw work_failure(failure(target_, "cannot create a file beside it", error_made));
}

PendingFile::~PendingFile() {
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void PendingFile::write(std::string_view bytes) {
  const int fd = ::open(temporary_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) throw work_failure(failure(target_, "cannot write", errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried; a short write goes on from where it stopped, and a write of
    // zero bytes counts as EIO so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      throw work_failure(failure(target_, "cannot write", error));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    throw work_failure(failure(target_, "cannot write", error));
  }
  if (::close(fd) != 0) throw work_failure(failure(target_, "cannot write", errno));
}

void PendingFile::commit(Replace replace) {
  if (replace == Replace::yes) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      throw work_failure(failure(target_, ("cannot put " + what_ + " in place").c_str(), errno));
    }
  } else {
    // A hard link fails when the name exists, where a rename would replace it.
    if (::link(temporary_.c_str(), target_.c_str()) != 0) {
      const int error = errno;
      if (error == EEXIST) throw input_error(target_.string() + ": exists (--force replaces it)");
      throw work_failure(failure(target_, ("cannot put " + what_ + " in place").c_str(), error));
    }
    ::unlink(temporary_.c_str());
  }
  committed_ = true;
}

void write_files(const std::vector<FileBytes>& files, Replace replace) {
  for (const FileBytes& f : files) {
    struct stat s {};
    // lstat does not follow a symbolic link, so a link at the target counts as not a plain file.
    if (::lstat(f.name.c_str(), &s) == 0 && !S_ISREG(s.st_mode) && replace == Replace::yes) {
      throw work_failure(f.name.string() + ": cannot write: the name is taken by something that is not a plain file");
    }
  }
  std::vector<std::unique_ptr<PendingFile>> pending;
  for (const FileBytes& f : files) {
    pending.push_back(std::make_unique<PendingFile>(f.name));
    pending.back()->write(f.bytes);
  }
  // All temporaries are written before the first commit, so a failed write leaves every target
  // untouched, and the unique_ptrs unlink the rest on a throw.
  for (const auto& p : pending) p->commit(replace);
}

std::string read_whole_file(const fs::path& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) throw input_error(failure(name, "cannot read", errno));
  std::string bytes;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw input_error(name.string() + ": cannot read");
  return bytes;
}

}  // namespace kest

#include "outputs/run_folder/folder_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kest::run_folder {

namespace fs = std::filesystem;

namespace {

// Distinct temporary names tried before giving up: a clash needs another writer of the same
// process id in the same folder.
constexpr int TEMPORARY_NAME_TRIES = 100;
// New files get read and write permission for all, less the process's umask, like any editor's.
constexpr mode_t NEW_FILE_MODE = 0666;

std::string failure(const fs::path& path, const char* what, int error) {
  return path.string() + ": " + what + ": " + std::strerror(error);
}

// ".FDftn.txt.tmp-<process>-<attempt>": hidden, and named after its target.
std::string temporary_name(const fs::path& target, int attempt) {
  std::string name(1, '.');
  name.append(target.filename().string());
  name.append(".tmp-");
  name.append(std::to_string(::getpid()));
  name.push_back('-');
  name.append(std::to_string(attempt));
  return name;
}

// A temporary file in the folder of the target, removed on destruction unless committed.
class TemporaryFile {
 public:
  TemporaryFile(const fs::path& target, const std::string& bytes) {
    for (int attempt = 0; attempt < TEMPORARY_NAME_TRIES && path_.empty(); ++attempt) {
      const fs::path candidate = target.parent_path() / temporary_name(target, attempt);
      const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NEW_FILE_MODE);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        throw FolderWriteError(failure(target, "cannot create a temporary file", errno), false);
      }
      try {
        write_all(fd, bytes, target);
      } catch (...) {
        ::unlink(candidate.c_str());
        throw;
      }
      path_ = candidate;
    }
    if (path_.empty()) throw FolderWriteError(target.string() + ": no free temporary file name", false);
  }
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Gives the file its name. Without `replace`, an existing file of that name stays as it is.
  void commit(const fs::path& target, bool replace) {
    if (replace) {
      if (::rename(path_.c_str(), target.c_str()) != 0) {
        throw FolderWriteError(failure(target, "cannot move into place", errno), false);
      }
    } else {
      // A hard link fails with EEXIST when the name exists, where rename would replace it.
      if (::link(path_.c_str(), target.c_str()) != 0) {
        const int error = errno;
        if (error == EEXIST) throw FolderWriteError(target.string() + ": exists (--force replaces it)", true);
        throw FolderWriteError(failure(target, "cannot move into place", error), false);
      }
      ::unlink(path_.c_str());
    }
    path_.clear();
  }

 private:
  void write_all(int fd, const std::string& bytes, const fs::path& target) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int error = errno;
        ::close(fd);
        throw FolderWriteError(failure(target, "cannot write", error), false);
      }
      done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) throw FolderWriteError(failure(target, "cannot write", errno), false);
  }

  fs::path path_;
};

}  // namespace

std::vector<std::string> existing_files(const fs::path& folder, const std::vector<FileToWrite>& files) {
  std::vector<std::string> existing;
  for (const FileToWrite& file : files) {
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(folder / file.name, ignored))) existing.push_back(file.name);
  }
  return existing;
}

void write_files(const fs::path& folder, const std::vector<FileToWrite>& files, bool replace) {
  std::error_code ignored;
  if (!folder.empty() && fs::exists(folder, ignored) && !fs::is_directory(folder, ignored)) {
    throw FolderWriteError(folder.string() + ": not a folder", true);
  }
  if (!replace) {
    const std::vector<std::string> existing = existing_files(folder, files);
    if (!existing.empty()) {
      throw FolderWriteError((folder / existing.front()).string() + ": exists (--force replaces it)", true);
    }
  }
  std::error_code error;
  if (!folder.empty()) fs::create_directories(folder, error);
  if (error) throw FolderWriteError(folder.string() + ": cannot create the folder: " + error.message(), false);

  std::vector<std::unique_ptr<TemporaryFile>> temporaries;
  for (const FileToWrite& file : files) {
    temporaries.push_back(std::make_unique<TemporaryFile>(folder / file.name, file.bytes));
  }
  for (std::size_t i = 0; i < files.size(); ++i) temporaries[i]->commit(folder / files[i].name, replace);
}

}  // namespace kest::run_folder

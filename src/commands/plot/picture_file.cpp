/*
 * Creates a picture's temporary file beside its target, renames it into place on commit, and
 * removes it when the object ends without a commit.
 */
#include "commands/plot/picture_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "inputs/result_files/input_error.hpp"

namespace kest::plot {

namespace {

// The permissions a newly created file gets: read and write for all, less the umask.
mode_t new_file_mode() {
  // The umask can only be read by setting it, so it is set to 0 and restored at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

PictureFile::PictureFile(std::string target, std::string_view extension)
    : target_(std::move(target)) {
  namespace fs = std::filesystem;
  const fs::path path(target_);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    throw InputError("--output '" + target_ + "': the folder " + folder.string() + " does not exist");
  }
  // ".NAME.XXXXXX.EXT" beside the target: hidden, unique, with the format's extension.
  const std::string name = path.filename().string();
  const std::string stem =
      name.size() >= extension.size() ? name.substr(0, name.size() - extension.size()) : name;
  // E.g. target "out/fig.png" with ".png" gives "out/.fig.XXXXXX.png".
  std::string pattern = (folder / ("." + stem + ".XXXXXX" + std::string(extension))).string();
  // mkstemps replaces the six X before the suffix of the extension's length and creates the file
  // for its owner only; the fchmod below gives it an ordinary new file's mode.
  const int fd = ::mkstemps(pattern.data(), int(extension.size()));
  if (fd < 0) {
    throw WorkFailure(target_ + ": cannot create a file in " + folder.string() + ": " + std::strerror(errno));
  }
  ::fchmod(fd, new_file_mode());
  ::close(fd);
  temporary_ = pattern;
}

PictureFile::~PictureFile() {
  // Also runs after a commit that threw, since committed_ is set only on success.
  if (!committed_) std::remove(temporary_.c_str());
}

void PictureFile::commit() {
  // The temporary file shares the target's folder, so the rename replaces the target in one step
  // and an older picture stays until then.
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    throw WorkFailure(target_ + ": cannot put the picture in place: " + std::strerror(errno));
  }
  committed_ = true;
}

}  // namespace kest::plot

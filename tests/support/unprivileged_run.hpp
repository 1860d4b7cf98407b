#pragma once
// Whole runs as a user without privileges, so that file permissions mean something even when the
// tests run as root (root may write a read-only file and create files in a read-only folder).
// Under root the run goes through setpriv as nobody:nogroup; as any other user it starts directly.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/whole_run.hpp"

namespace kest::testing {

class UnprivilegedRunner {
 public:
  static constexpr const char* USER = "nobody";
  static constexpr const char* GROUP = "nogroup";

  UnprivilegedRunner() {
    if (::geteuid() != 0) return;
    const passwd* user = ::getpwnam(USER);
    const group* grp = ::getgrnam(GROUP);
    const std::optional<std::string> setpriv = find_program("setpriv");
    if (user == nullptr || grp == nullptr) {
      unavailable_ = std::string("running as root, and there is no user ") + USER + " or group " +
                     GROUP + " to run as";
    } else if (!setpriv) {
      unavailable_ = "running as root, and there is no setpriv to drop the privileges with";
    } else {
      uid_ = user->pw_uid;
      gid_ = grp->gr_gid;
      setpriv_ = *setpriv;
    }
  }

  // Empty when runs can be made unprivileged; otherwise the reason why not.
  const std::string& unavailable() const { return unavailable_; }

  // Gives the folder and everything in it to the user the run takes, keeping the modes.
  void hand_over(const RunFolder& folder) const {
    if (setpriv_.empty()) return;
    change_owner(folder.path());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
      change_owner(entry.path());
    }
  }

  RunResult run(const RunFolder& folder) const {
    if (setpriv_.empty()) return folder.run();
    return folder.run({"--reuid=" + std::string(USER), "--regid=" + std::string(GROUP),
                       "--clear-groups", MAIN10_PATH},
                      setpriv_);
  }

 private:
  static std::optional<std::string> find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
      const std::string candidate = folder + "/" + name;
      if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
  }

  void change_owner(const std::filesystem::path& p) const {
    // lchown: a symbolic link is handed over itself, never what it points to.
    if (::lchown(p.c_str(), uid_, gid_) != 0) throw std::runtime_error("cannot hand over " + p.string());
  }

  std::string unavailable_;
  std::string setpriv_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// Gives the owner full access to a folder again when it goes out of scope, so that a test that
// took away the write access can still remove the folder afterwards as an ordinary user.
class FolderAccessRestorer {
 public:
  explicit FolderAccessRestorer(const RunFolder& folder) : path_(folder.path()) {}
  ~FolderAccessRestorer() { ::chmod(path_.c_str(), 0700); }
  FolderAccessRestorer(const FolderAccessRestorer&) = delete;
  FolderAccessRestorer& operator=(const FolderAccessRestorer&) = delete;

 private:
  std::filesystem::path path_;
};

}  // namespace kest::testing

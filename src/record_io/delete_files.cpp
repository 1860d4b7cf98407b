// Deleting files by a name whose last part may hold the wildcards "*" and "?".
#include <dirent.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "record_io/record_io.hpp"
#include "record_io/unit_state.hpp"

namespace kest {

namespace {

// Matches name against a pattern in which '?' is any one byte and '*' any run of bytes; on a
// mismatch it returns to the last star and lets it take one more byte. Example: for "a*c" against
// "abcc", the star takes "b" and the 'c' matches, but the name's last 'c' is left over, so the
// star takes "bc" and the match ends true.
bool matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A plain file that is neither read-only nor hidden is deleted; returns whether it was.
bool delete_if_plain(const char* path, std::string_view entry) {
  if (entry.empty() || entry.front() == '.') return false;
  struct stat st;
  // lstat does not follow links, so a symbolic link counts as not plain and is left.
  if (::lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if ((st.st_mode & S_IWUSR) == 0) return false;
  return ::unlink(path) == 0;
}

}  // namespace

// Returns how many files were deleted; an overlong name or a folder that cannot be opened deletes
// none.
std::int32_t DELETE_FILES(const RecordContext& context, std::string_view file_name) {
  const std::string path_name = context.path_of(trim_blanks(file_name));
  const std::string_view name = path_name;
  const std::size_t slash = name.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? "" : name.substr(0, slash + 1);
  const std::string_view pattern = slash == std::string_view::npos ? name : name.substr(slash + 1);
  // 256 bytes are kept past the folder for any entry name, and the readdir loop keeps entry names
  // under 256 bytes, so path_of always has room for the name and its terminating zero.
  if (pattern.empty() || folder.size() + pattern.size() + 256 >= file_name_bytes) return 0;

  char path[file_name_bytes];
  folder.copy(path, folder.size());
  auto path_of = [&](std::string_view entry) {
    entry.copy(path + folder.size(), entry.size());
    path[folder.size() + entry.size()] = '\0';
    return path;
  };

  if (pattern.find_first_of("*?") == std::string_view::npos) {
    return delete_if_plain(path_of(pattern), pattern) ? 1 : 0;
  }
  char folder_path[file_name_bytes];
  folder.copy(folder_path, folder.size());
  folder_path[folder.size()] = '\0';
  // An empty folder part means the current directory.
  DIR* dir = ::opendir(folder.empty() ? "." : folder_path);
  if (dir == nullptr) return 0;
  std::int32_t deleted = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entry_name(entry->d_name);
    if (entry_name.size() >= 256 || !matches(pattern, entry_name)) continue;
    if (delete_if_plain(path_of(entry_name), entry_name)) ++deleted;
  }
  ::closedir(dir);
  return deleted;
}

}  // namespace kest

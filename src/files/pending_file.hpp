#pragma once
// Writing a file so that its name never holds half of it: the bytes go to a hidden temporary
// file beside the target, which takes the target's name only when it is complete. A file that is
// never committed leaves nothing behind. The one way the companion commands write their files.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

enum class Replace : bool { no, yes };

class PendingFile {
 public:
  // Creates the temporary file in the target's folder, its name ending in `extension` (a
  // drawing library that writes the file itself keeps such a name); `what` names the file in
  // messages ("the picture"). Throws a CommandError: input when the folder does not exist, work
  // when the file cannot be created.
  explicit PendingFile(std::filesystem::path target, std::string_view extension = "",
                       std::string what = "the file");
  // Removes the temporary file unless it was committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::filesystem::path& target() const { return target_; }
  const std::string& temporary_name() const { return temporary_; }
  // Writes the whole content (once), synced to the disc.
  void write(std::string_view bytes);
  // Gives the file its target's name: replacing what stands there, or with Replace::no refusing
  // (an input error, "exists (--force replaces it)") when the name is taken, even by a file that
  // appeared meanwhile.
  void commit(Replace replace = Replace::yes);

 private:
  std::filesystem::path target_;
  std::string what_;
  std::string temporary_;
  bool committed_ = false;
};

struct FileBytes {
  std::filesystem::path name;
  std::string bytes;
};

// Writes every file: all to temporary files first, then each put in place in order. A target
// name taken by something other than a plain file is refused before anything is written (a
// rename would fail half way). Only a rename that fails, which takes a folder changed under
// the command, leaves the files put in place before it.
void write_files(const std::vector<FileBytes>& files, Replace replace = Replace::yes);

// The bytes of a file; a CommandError (input) naming it when it cannot be read.
std::string read_whole_file(const std::filesystem::path& name);

}  // namespace kest

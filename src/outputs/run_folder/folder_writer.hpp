#pragma once
// Writing files into a run folder so that no file is ever left half-written and no existing
// file is replaced unless asked: every file is first written completely to a temporary file in
// the same folder, and only then moved to its name.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kest::run_folder {

struct FileToWrite {
  std::string name;   // a plain file name inside the folder
  std::string bytes;
};

// Why a write was refused or failed. `refused` marks a request that was not carried out because
// a file exists (a matter of usage); otherwise the file system failed while working. The message
// is one line that names the file.
class FolderWriteError : public std::runtime_error {
 public:
  FolderWriteError(const std::string& message, bool refused) : std::runtime_error(message), refused_(refused) {}
  bool refused() const { return refused_; }

 private:
  bool refused_;
};

// The files of `files` that exist in `folder` already.
std::vector<std::string> existing_files(const std::filesystem::path& folder, const std::vector<FileToWrite>& files);

// Writes every file into `folder` (created when missing). Without `replace`, refuses before
// writing anything when one of the files exists, and never replaces a file that appears
// meanwhile. Temporary files are removed on every path out.
void write_files(const std::filesystem::path& folder, const std::vector<FileToWrite>& files, bool replace);

}  // namespace kest::run_folder

#pragma once
// Writing files into a run folder so that no file is ever left half-written and no existing
// file is replaced unless asked (files/pending_file.hpp).
#include <filesystem>
#include <string>
#include <vector>

#include "files/pending_file.hpp"

namespace kest::run_folder {

struct FileToWrite {
  std::string name;   // a plain file name inside the folder
  std::string bytes;
};

// The files of `files` that exist in `folder` already.
std::vector<std::string> existing_files(const std::filesystem::path& folder, const std::vector<FileToWrite>& files);

// Writes every file into `folder` (created when missing). Without replacing, refuses (an input
// error, "exists (--force replaces it)") before writing anything when one of the files exists,
// and never replaces a file that appears meanwhile. A CommandError names the file on every
// failure; temporary files are removed on every path out.
void write_files(const std::filesystem::path& folder, const std::vector<FileToWrite>& files, Replace replace);

}  // namespace kest::run_folder

/*
 * Writes named byte strings into one folder. It checks that the path is a folder or absent,
 * refuses when not replacing and any target already exists, and creates the folder. It then hands
 * the full paths to kest::write_files with the same Replace choice.
 */
#include "outputs/run_folder/folder_writer.hpp"

#include "errors/command_error.hpp"

namespace kest::run_folder {

namespace fs = std::filesystem;

std::vector<std::string> existing_files(const fs::path& folder, const std::vector<FileToWrite>& files) {
  std::vector<std::string> existing;
  for (const FileToWrite& file : files) {
    std::error_code ignored;
    // symlink_status counts a dangling link as existing, and a status error counts as absent.
    if (fs::exists(fs::symlink_status(folder / file.name, ignored))) existing.push_back(file.name);
  }
  return existing;
}

void write_files(const fs::path& folder, const std::vector<FileToWrite>& files, Replace replace) {
  std::error_code ignored;
  if (!folder.empty() && fs::exists(folder, ignored) && !fs::is_directory(folder, ignored)) {
    throw input_error(folder.string() + ": not a folder");
  }
  if (replace == Replace::no) {
    const std::vector<std::string> existing = existing_files(folder, files);
    if (!existing.empty()) throw input_error((folder / existing.front()).string() + ": exists (--force replaces it)");
  }
  std::error_code error;
  if (!folder.empty()) fs::create_directories(folder, error);
  if (error) throw work_failure(folder.string() + ": cannot create the folder: " + error.message());

  std::vector<FileBytes> in_folder;
  for (const FileToWrite& file : files) in_folder.push_back({folder / file.name, file.bytes});
  kest::write_files(in_folder, replace);
}

}  // namespace kest::run_folder

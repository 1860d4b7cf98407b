#pragma once
// A run folder for one input of a fuzz target: a fresh temporary folder (in the memory file
// system /dev/shm when there is one) that is the current directory while it lives, removed with
// everything in it afterwards.
#include <optional>
#include <string>
#include <string_view>

namespace kest::fuzz {

class ScratchFolder {
 public:
  // Creates the folder and makes it the current directory.
  ScratchFolder();
  // Goes back to the current directory of before and removes the folder.
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Creates or replaces the file `name` in the folder with exactly these bytes.
  void write(const char* name, std::string_view bytes) const;
  // The bytes of the file `name`; nothing when there is no such plain file.
  std::optional<std::string> read(const char* name) const;
  // The path of a file in the folder, for readers that take a path.
  std::string path_of(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  int previous_directory_ = -1;
};

}  // namespace kest::fuzz

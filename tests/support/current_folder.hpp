#pragma once
// The current folder switched to a run folder while it lives, for readers that take the run
// folder's files by their plain names.
#include <filesystem>

#include "support/whole_run.hpp"

namespace kest::testing {

class CurrentFolder {
 public:
  explicit CurrentFolder(const RunFolder& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder.path());
  }
  ~CurrentFolder() { std::filesystem::current_path(previous_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace kest::testing

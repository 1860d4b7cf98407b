/*
 * Makes a uniquely named folder under the system temporary directory when constructed and deletes
 * it, with everything inside, when destroyed. file, write and read all take names relative to that
 * folder.
 */
#pragma once
// A fresh temporary folder for in-process tests, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kest::testing {

class TemporaryFolder {
 public:
  TemporaryFolder() {
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, so the pattern is passed as
    // writable data.
    std::string pattern = (std::filesystem::temp_directory_path() / "kest-unit-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TemporaryFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kest::testing

#pragma once
// A picture written under a temporary name beside its final name and renamed when complete, so
// that the final name never holds half a picture and an error leaves no picture behind.
#include <stdexcept>
#include <string>
#include <string_view>

namespace kest::plot {

// A failure while working (exit status 1), as opposed to bad input.
struct WorkFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class PictureFile {
 public:
  // Creates a new, empty temporary file in target's folder whose name ends in extension (the
  // drawing library keeps such a name as it is). Throws InputError when the folder does not
  // exist, WorkFailure when the file cannot be created.
  PictureFile(std::string target, std::string_view extension);
  // Removes the temporary file unless it has been renamed.
  ~PictureFile();
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  const std::string& temporary_name() const { return temporary_; }
  // Renames the temporary file to the target, replacing an older picture. Throws WorkFailure.
  void commit();

 private:
  std::string target_;
  std::string temporary_;
  bool committed_ = false;
};

}  // namespace kest::plot

/*
 * Splits one fuzz input into at most count files at FILE_SEPARATOR.
 */
#include "input_files.hpp"

namespace kest::fuzz {

std::vector<std::string_view> split_files(std::string_view input, std::size_t count) {
  std::vector<std::string_view> files;
  while (files.size() + 1 < count) {
    const std::size_t end = input.find(FILE_SEPARATOR);
    if (end == std::string_view::npos) break;
    files.push_back(input.substr(0, end));
    input.remove_prefix(end + FILE_SEPARATOR.size());
  }
  // With count 3, an input of a, separator, b gives two files; count 0 gives none, even for input
  // that is not empty.
  if (count > 0) files.push_back(input);
  return files;
}

}  // namespace kest::fuzz

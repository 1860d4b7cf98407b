#pragma once
// Several files in one fuzz input: the files follow one another, each ended by FILE_SEPARATOR
// (the last one by the end of the input). A line of its own that no input file of the system
// holds, so that a seed made of real files splits back into them.
#include <string_view>
#include <vector>

namespace kest::fuzz {

inline constexpr std::string_view FILE_SEPARATOR = "\n=====\n";

// The files of the input, at most `count`: the input is cut at its first count - 1 separators
// and the last file runs to the end of the input. Fewer files when it has fewer separators.
std::vector<std::string_view> split_files(std::string_view input, std::size_t count);

}  // namespace kest::fuzz

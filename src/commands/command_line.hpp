#pragma once
// The options of the companion commands' command lines: "--name value" or "--name=value".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

struct OptionArgument {
  std::string_view name;                     // "--name"
  std::optional<std::string_view> attached;  // the value after "=", when written so
};

inline OptionArgument split_option(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return {argument, std::nullopt};
  return {argument.substr(0, equals), argument.substr(equals + 1)};
}

// The option's value: the attached one, else the next argument (i then moves past it); nothing
// when the option is the last argument.
inline std::optional<std::string_view> option_value(const OptionArgument& option,
                                                    const std::vector<std::string>& arguments,
                                                    std::size_t& i) {
  if (option.attached) return option.attached;
  if (i + 1 < arguments.size()) return std::string_view(arguments[++i]);
  return std::nullopt;
}

}  // namespace kest

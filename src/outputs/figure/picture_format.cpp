/*
 * Maps a file name's extension to a picture format and back, through one table of three format and
 * extension pairs that both lookups scan in order. The name is cut after its last '/', and each
 * extension is then tested against the end of that base name, with ASCII upper case folded to
 * lower.
 */
#include "outputs/figure/picture_format.hpp"

#include <array>

namespace kest::figure {

namespace {

struct FormatName {
  PictureFormat format;
  std::string_view extension;
};

constexpr std::array<FormatName, 3> formats{{
    {PictureFormat::png, ".png"},
    {PictureFormat::pdf, ".pdf"},
    {PictureFormat::svg, ".svg"},
}};

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  const std::string_view tail = text.substr(text.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    // Only the tail is folded, because the table's extensions are already lower case, so
    // "Plot.PNG" matches ".png".
    if (lower(tail[i]) != end[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<PictureFormat> picture_format_of(std::string_view file_name) {
  const std::size_t slash = file_name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  for (const FormatName& f : formats) {
    // A name that is only the extension names no picture.
    if (base.size() > f.extension.size() && ends_with_ignoring_case(base, f.extension)) {
      return f.format;
    }
  }
  return std::nullopt;
}

std::string_view extension_of(PictureFormat format) {
  for (const FormatName& f : formats) {
    if (f.format == format) return f.extension;
  }
  // An enum value that is not in the table gives an empty view.
  return {};
}

}  // namespace kest::figure

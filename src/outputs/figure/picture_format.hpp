#pragma once
// The picture formats and the file name extensions that choose them.
#include <optional>
#include <string_view>

namespace kest::figure {

enum class PictureFormat { png, pdf, svg };

// The format a file name's extension asks for (".png", ".pdf", ".svg", in any case), or none.
std::optional<PictureFormat> picture_format_of(std::string_view file_name);

// The extension with its dot, in lower case, as the picture files are written.
std::string_view extension_of(PictureFormat format);

}  // namespace kest::figure

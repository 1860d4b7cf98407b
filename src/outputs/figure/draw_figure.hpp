#pragma once
// Draws a figure into a picture file with giza: png, pdf or svg, no display needed.
#include <string>

#include "outputs/figure/figure_data.hpp"
#include "outputs/figure/picture_format.hpp"

namespace kest::figure {

// Draws data into file_name, whose name must end in the format's extension; size is in pixels
// (pdf and svg pages take the same proportions). Returns false when the picture cannot be
// started or finished; the file may then hold a part of a picture. The series of data must be
// non-empty and of equal length.
bool draw_figure(const FigureData& data, const std::string& file_name, PictureFormat format,
                 PictureSize size);

}  // namespace kest::figure

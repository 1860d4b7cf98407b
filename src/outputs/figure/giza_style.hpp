#pragma once
// The figure's colours, line styles and text sizes, and the small giza queries the drawing
// shares. Used only inside the figure library, with giza's header.
#include <string>

// giza's header declares C functions without a C++ linkage block.
extern "C" {
#include <giza.h>
}

namespace kest::figure {

// Colour indices with their colours (red, green, blue from 0 to 1).
struct Colour {
  int index;
  double red, green, blue;
};
inline constexpr Colour white{0, 1.0, 1.0, 1.0};
inline constexpr Colour black{1, 0.0, 0.0, 0.0};
inline constexpr Colour model_red{2, 0.85, 0.1, 0.1};
inline constexpr Colour continuum_blue{3, 0.15, 0.35, 0.85};
inline constexpr Colour mark_green{4, 0.0, 0.5, 0.2};
inline constexpr Colour zero_grey{5, 0.55, 0.55, 0.55};
// Light enough that the black observation and the red model stay clear on it.
inline constexpr Colour band_grey{6, 0.80, 0.80, 0.80};
inline constexpr Colour bar_grey{7, 0.45, 0.45, 0.45};

inline constexpr double model_line_width = 2.0;
inline constexpr double continuum_line_width = 1.5;
inline constexpr double thin_line_width = 1.0;

struct Style {
  Colour colour;
  int line_style;
  double line_width;
};
inline constexpr Style observation_style{black, GIZA_LS_SOLID, thin_line_width};
inline constexpr Style model_style{model_red, GIZA_LS_SOLID, model_line_width};
inline constexpr Style continuum_style{continuum_blue, GIZA_LS_DASHED, continuum_line_width};
inline constexpr Style mark_style{mark_green, GIZA_LS_SOLID, thin_line_width};
inline constexpr Style zero_style{zero_grey, GIZA_LS_DOTTED, thin_line_width};
inline constexpr Style axis_style{black, GIZA_LS_SOLID, thin_line_width};
inline constexpr Style band_style{band_grey, GIZA_LS_SOLID, thin_line_width};
inline constexpr Style bar_style{bar_grey, GIZA_LS_SOLID, thin_line_width};

// Character heights in giza's unit (1/40 of the view surface's height): the title, the
// subtitle below it, the legend, tick numbers and axis labels, and the component labels.
inline constexpr double title_character_height = 1.2;
inline constexpr double subtitle_character_height = 0.9;
inline constexpr double label_character_height = 1.0;
inline constexpr double mark_character_height = 0.85;

inline void use(const Style& s) {
  giza_set_colour_index(s.colour.index);
  giza_set_line_style(s.line_style);
  giza_set_line_width(s.line_width);
}

inline void define_colours() {
  for (const Colour& c : {white, black, model_red, continuum_blue, mark_green, zero_grey, band_grey, bar_grey}) {
    giza_set_colour_representation(c.index, c.red, c.green, c.blue);
  }
}

// Lengths on the view surface in device units (pixels of a PNG), the same across and up.
// giza's own millimetre and pixel queries of text sizes do not agree with what it draws, its
// normalised ones do: every length here is a normalised one times the surface's size.
struct SurfaceSize {
  double width = 0, height = 0;
};
inline SurfaceSize surface_size() {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  giza_get_surface_size(&x1, &x2, &y1, &y2);
  return {x2 - x1, y2 - y1};
}

// The length of a text across in normalised device coordinates, at the current character
// height.
inline double text_length(const std::string& text) {
  double across = 0, up = 0;
  giza_qtextlen(GIZA_UNITS_NORMALIZED, text.c_str(), &across, &up);
  return across;
}

// The height of one character in normalised device coordinates (of the surface's height).
inline double character_height() {
  double across = 0, up = 0;
  giza_get_character_size(GIZA_UNITS_NORMALIZED, &across, &up);
  return up;
}

// The same in device units.
inline double text_length_device(const std::string& text) { return text_length(text) * surface_size().width; }
inline double character_height_device() { return character_height() * surface_size().height; }

// The current viewport's size in device units.
struct ViewportSize {
  double width = 0, height = 0;
};
inline ViewportSize viewport_device() {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  giza_get_viewport(GIZA_UNITS_NORMALIZED, &x1, &x2, &y1, &y2);
  const SurfaceSize surface = surface_size();
  return {(x2 - x1) * surface.width, (y2 - y1) * surface.height};
}

// Viewport and window of the whole view surface in normalised device coordinates.
inline void whole_surface() {
  giza_set_viewport(0, 1, 0, 1);
  giza_set_window(0, 1, 0, 1);
}

}  // namespace kest::figure

#include "outputs/figure/draw_figure.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

// giza's header declares C functions without a C++ linkage block.
extern "C" {
#include <giza.h>
}

#include "outputs/figure/figure_layout.hpp"

namespace kest::figure {

namespace {

// Layout on the view surface in normalised device coordinates (0 to 1 across and up): the title
// and the legend at the top, the spectrum panel, and below it the residual panel; the margins
// leave room for the tick numbers and axis labels.
constexpr double panel_left = 0.12;
constexpr double panel_right = 0.97;
constexpr double spectrum_bottom = 0.41;
constexpr double spectrum_top = 0.86;
constexpr double residual_bottom = 0.10;
constexpr double residual_top = 0.36;
constexpr double title_baseline = 0.945;
constexpr double legend_baseline = 0.895;

// Legend entries: a line sample of this length, a gap before its text and a gap after it.
constexpr double legend_sample = 0.04;
constexpr double legend_text_gap = 0.008;
constexpr double legend_entry_gap = 0.03;

// The data of the spectrum panel keeps this fraction of the panel free below it and above it;
// the component ticks and their labels take more room above (see below).
constexpr double data_margin = 0.05;
// Component ticks reach this fraction of the panel height down from its top edge; their labels
// stack in up to label_row_count rows below them, each row 1.3 character heights high.
constexpr double tick_length = 0.04;
constexpr int label_row_count = 3;
constexpr double label_row_height = 1.3;

constexpr double title_character_height = 1.2;
constexpr double label_character_height = 1.0;
constexpr double model_line_width = 2.0;
constexpr double continuum_line_width = 1.5;
constexpr double thin_line_width = 1.0;

// Observed samples are also drawn as dots when fewer than this, so that sparse or single
// samples show; the model and continuum are smooth and stay lines.
constexpr std::size_t dotted_below = 100;
constexpr int dot_symbol = 17;  // a filled circle in the PGPLOT symbol set

// Colour indices with their colours (red, green, blue from 0 to 1).
struct Colour {
  int index;
  double red, green, blue;
};
constexpr Colour white{0, 1.0, 1.0, 1.0};
constexpr Colour black{1, 0.0, 0.0, 0.0};
constexpr Colour model_red{2, 0.85, 0.1, 0.1};
constexpr Colour continuum_blue{3, 0.15, 0.35, 0.85};
constexpr Colour mark_green{4, 0.0, 0.5, 0.2};
constexpr Colour zero_grey{5, 0.55, 0.55, 0.55};

struct Style {
  Colour colour;
  int line_style;
  double line_width;
};
constexpr Style observation_style{black, GIZA_LS_SOLID, thin_line_width};
constexpr Style model_style{model_red, GIZA_LS_SOLID, model_line_width};
constexpr Style continuum_style{continuum_blue, GIZA_LS_DASHED, continuum_line_width};
constexpr Style mark_style{mark_green, GIZA_LS_SOLID, thin_line_width};
constexpr Style zero_style{zero_grey, GIZA_LS_DOTTED, thin_line_width};
constexpr Style axis_style{black, GIZA_LS_SOLID, thin_line_width};

void use(const Style& s) {
  giza_set_colour_index(s.colour.index);
  giza_set_line_style(s.line_style);
  giza_set_line_width(s.line_width);
}

void define_colours() {
  for (const Colour& c : {white, black, model_red, continuum_blue, mark_green, zero_grey}) {
    giza_set_colour_representation(c.index, c.red, c.green, c.blue);
  }
}

// giza stops drawing at a text that is not ASCII: every other byte becomes '?'.
std::string ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
  }
  return out;
}

const char* device_of(PictureFormat format) {
  switch (format) {
    case PictureFormat::png: return "/png";
    case PictureFormat::pdf: return "/pdf";
    case PictureFormat::svg: return "/svg";
  }
  return "/png";
}

// The first bytes every finished file of the format holds.
bool starts_like(const std::string& file_name, PictureFormat format) {
  std::ifstream in(file_name, std::ios::binary);
  std::string head(256, '\0');
  in.read(head.data(), std::streamsize(head.size()));
  head.resize(std::size_t(in.gcount()));
  switch (format) {
    case PictureFormat::png: return head.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
    case PictureFormat::pdf: return head.rfind("%PDF-", 0) == 0;
    case PictureFormat::svg: return head.find("<svg") != std::string::npos;
  }
  return false;
}

enum class Samples { line_only, line_and_dots };

void series_line(const std::vector<double>& x, const std::vector<double>& y, const Style& style,
                 Samples samples) {
  use(style);
  giza_line(int(x.size()), x.data(), y.data());
  if (samples == Samples::line_and_dots && x.size() < dotted_below) {
    giza_points(int(x.size()), x.data(), y.data(), dot_symbol);
  }
}

// The length of a text across, and the height of one character, in the given giza units
// (normalised device coordinates by default).
double text_length(const std::string& text, int units = GIZA_UNITS_NORMALIZED) {
  double across = 0, up = 0;
  giza_qtextlen(units, text.c_str(), &across, &up);
  return across;
}

double character_height(int units = GIZA_UNITS_NORMALIZED) {
  double across = 0, up = 0;
  giza_get_character_size(units, &across, &up);
  return up;
}

// The flux numbers stand upright beside the axis; the axis label keeps one character height
// clear of the widest of them, judged from the window's ends as giza writes them.
void label_flux_axis(const std::string& label, Range window) {
  double widest = 0;
  for (double end : {window.low, window.high}) {
    char number[32];
    std::snprintf(number, sizeof number, "%.2g", end);
    widest = std::max(widest, text_length(number, GIZA_UNITS_MM));
  }
  giza_annotate("L", 1.0 + widest / character_height(GIZA_UNITS_MM), 0.5, 0.5, label.c_str());
}

// Viewport and window of the whole view surface in normalised device coordinates.
void whole_surface() {
  giza_set_viewport(0, 1, 0, 1);
  giza_set_window(0, 1, 0, 1);
}

struct LegendEntry {
  Style style;
  std::string text;
  bool upright = false;  // a short upright tick as for the component marks
};

void draw_legend(const std::vector<LegendEntry>& entries) {
  whole_surface();
  giza_set_character_height(label_character_height);
  double width = 0;
  for (const LegendEntry& e : entries) {
    width += legend_sample + legend_text_gap + text_length(e.text) + legend_entry_gap;
  }
  double x = 0.5 - (width - legend_entry_gap) / 2;
  const double middle = legend_baseline + character_height() / 3;
  for (const LegendEntry& e : entries) {
    use(e.style);
    if (e.upright) {
      const double half = character_height() / 2;
      giza_move(x + legend_sample / 2, middle - half);
      giza_draw(x + legend_sample / 2, middle + half);
    } else {
      giza_move(x, middle);
      giza_draw(x + legend_sample, middle);
    }
    use(axis_style);
    x += legend_sample + legend_text_gap;
    giza_ptext(x, legend_baseline, 0, 0, e.text.c_str());
    x += text_length(e.text) + legend_entry_gap;
  }
}

struct PlacedMark {
  double centre;
  std::string label;
  int row;
};

// The marks inside the wavelength range, left to right, each with its label row.
std::vector<PlacedMark> place_marks(const FigureData& data) {
  std::vector<Mark> inside;
  for (const Mark& m : data.marks) {
    if (m.centre >= data.wavelength_range.low && m.centre <= data.wavelength_range.high) {
      inside.push_back(m);
    }
  }
  std::stable_sort(inside.begin(), inside.end(),
                   [](const Mark& a, const Mark& b) { return a.centre < b.centre; });
  giza_set_character_height(label_character_height);
  const double world_per_device = (data.wavelength_range.high - data.wavelength_range.low) /
                                   (panel_right - panel_left);
  std::vector<PlacedMark> placed;
  std::vector<Range> extents;
  for (const Mark& m : inside) {
    const std::string label = std::to_string(m.line);
    // Labels are centred on their tick, with a blank's room on each side.
    const double half = (text_length(label) + text_length(" ")) / 2 * world_per_device;
    extents.push_back({m.centre - half, m.centre + half});
    placed.push_back({m.centre, label, 0});
  }
  const std::vector<int> rows = label_rows(extents, label_row_count);
  for (std::size_t i = 0; i < placed.size(); ++i) placed[i].row = rows[i];
  return placed;
}

void draw_spectrum_panel(const FigureData& data, const std::vector<PlacedMark>& marks) {
  giza_set_viewport(panel_left, panel_right, spectrum_bottom, spectrum_top);
  const double panel_height = spectrum_top - spectrum_bottom;
  giza_set_character_height(label_character_height);
  const double row_height = label_row_height * character_height() / panel_height;
  int rows_used = 0;
  for (const PlacedMark& m : marks) rows_used = std::max(rows_used, m.row + 1);
  const double top_room = marks.empty() ? data_margin
                                        : tick_length + rows_used * row_height + data_margin;
  const Range flux = with_margins(range_of({&data.observation, &data.model, &data.continuum}),
                                  data_margin, top_room);
  const Range& wave = data.wavelength_range;
  giza_set_window(wave.low, wave.high, flux.low, flux.high);

  use(axis_style);
  giza_box("BCST", 0, 0, "BCNSTV", 0, 0);
  label_flux_axis(data.flux_label, flux);

  series_line(data.wavelength, data.continuum, continuum_style, Samples::line_only);
  series_line(data.wavelength, data.observation, observation_style, Samples::line_and_dots);
  series_line(data.wavelength, data.model, model_style, Samples::line_only);

  const double world_per_panel = flux.high - flux.low;
  const double tick_bottom = flux.high - tick_length * world_per_panel;
  for (const PlacedMark& m : marks) {
    use(mark_style);
    giza_move(m.centre, flux.high);
    giza_draw(m.centre, tick_bottom);
    const double baseline = tick_bottom - (m.row + 1) * row_height * world_per_panel;
    giza_ptext(m.centre, baseline, 0, 0.5, m.label.c_str());
  }
}

void draw_residual_panel(const FigureData& data) {
  giza_set_viewport(panel_left, panel_right, residual_bottom, residual_top);
  const Range residual = symmetric_about_zero(data.residual, data_margin);
  const Range& wave = data.wavelength_range;
  giza_set_window(wave.low, wave.high, residual.low, residual.high);
  use(axis_style);
  giza_box("BCNST", 0, 0, "BCNSTV", 0, 0);
  giza_label(data.wavelength_label.c_str(), "", "");
  label_flux_axis(data.residual_label, residual);
  use(zero_style);
  giza_move(wave.low, 0);
  giza_draw(wave.high, 0);
  series_line(data.wavelength, data.residual, observation_style, Samples::line_and_dots);
}

void draw_title(const std::string& title) {
  whole_surface();
  use(axis_style);
  giza_set_character_height(title_character_height);
  giza_ptext(0.5, title_baseline, 0, 0.5, title.c_str());
}

// The data as drawn: ASCII texts and a wavelength axis of non-zero width.
FigureData prepared(FigureData data) {
  data.wavelength_range = widened_if_empty(data.wavelength_range);
  data.title = ascii(data.title);
  data.wavelength_label = ascii(data.wavelength_label);
  data.flux_label = ascii(data.flux_label);
  data.residual_label = ascii(data.residual_label);
  return data;
}

}  // namespace

bool draw_figure(const FigureData& given, const std::string& file_name, PictureFormat format,
                 PictureSize size) {
  const std::size_t n = given.wavelength.size();
  for (const std::vector<double>* series : {&given.observation, &given.model, &given.continuum,
                                            &given.residual}) {
    if (n == 0 || series->size() != n) {
      throw std::invalid_argument("draw_figure: series empty or of different lengths");
    }
  }
  const FigureData data = prepared(given);
  if (giza_open_device_size(device_of(format), file_name.c_str(), size.width, size.height,
                            GIZA_UNITS_PIXELS) <= 0) {
    return false;
  }
  giza_stop_warnings();
  define_colours();
  giza_set_clipping(1);
  giza_draw_background();

  const std::vector<PlacedMark> marks = place_marks(data);
  draw_spectrum_panel(data, marks);
  draw_residual_panel(data);
  draw_title(data.title);
  std::vector<LegendEntry> legend{{observation_style, "observation"},
                                  {model_style, "model"},
                                  {continuum_style, "continuum"}};
  if (!marks.empty()) legend.push_back({mark_style, "component centre, LINE number", true});
  draw_legend(legend);
  giza_close_device();
  return starts_like(file_name, format);
}

}  // namespace kest::figure

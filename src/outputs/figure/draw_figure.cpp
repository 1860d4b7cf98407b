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
constexpr double PANEL_LEFT = 0.12;
constexpr double PANEL_RIGHT = 0.97;
constexpr double SPECTRUM_BOTTOM = 0.41;
constexpr double SPECTRUM_TOP = 0.86;
constexpr double RESIDUAL_BOTTOM = 0.10;
constexpr double RESIDUAL_TOP = 0.36;
constexpr double TITLE_BASELINE = 0.945;
constexpr double LEGEND_BASELINE = 0.895;

// Legend entries: a line sample of this length, a gap before its text and a gap after it.
constexpr double LEGEND_SAMPLE = 0.04;
constexpr double LEGEND_TEXT_GAP = 0.008;
constexpr double LEGEND_ENTRY_GAP = 0.03;

// The data of the spectrum panel keeps this fraction of the panel free below it and above it;
// the component ticks and their labels take more room above (see below).
constexpr double DATA_MARGIN = 0.05;
// Component ticks reach this fraction of the panel height down from its top edge; their labels
// stack in up to LABEL_ROWS rows below them, each row 1.3 character heights high.
constexpr double TICK_LENGTH = 0.04;
constexpr int LABEL_ROWS = 3;
constexpr double LABEL_ROW_HEIGHT = 1.3;

constexpr double TITLE_CHARACTER_HEIGHT = 1.2;
constexpr double CHARACTER_HEIGHT = 1.0;
constexpr double MODEL_LINE_WIDTH = 2.0;
constexpr double CONTINUUM_LINE_WIDTH = 1.5;
constexpr double THIN_LINE_WIDTH = 1.0;

// Observed samples are also drawn as dots when fewer than this, so that sparse or single
// samples show; the model and continuum are smooth and stay lines.
constexpr std::size_t DOTTED_BELOW = 100;
constexpr int DOT_SYMBOL = 17;  // a filled circle in the PGPLOT symbol set

// Colour indices with their colours (red, green, blue from 0 to 1).
struct Colour {
  int index;
  double red, green, blue;
};
constexpr Colour WHITE{0, 1.0, 1.0, 1.0};
constexpr Colour BLACK{1, 0.0, 0.0, 0.0};
constexpr Colour MODEL_RED{2, 0.85, 0.1, 0.1};
constexpr Colour CONTINUUM_BLUE{3, 0.15, 0.35, 0.85};
constexpr Colour MARK_GREEN{4, 0.0, 0.5, 0.2};
constexpr Colour ZERO_GREY{5, 0.55, 0.55, 0.55};

struct Style {
  Colour colour;
  int line_style;
  double line_width;
};
constexpr Style OBSERVATION_STYLE{BLACK, GIZA_LS_SOLID, THIN_LINE_WIDTH};
constexpr Style MODEL_STYLE{MODEL_RED, GIZA_LS_SOLID, MODEL_LINE_WIDTH};
constexpr Style CONTINUUM_STYLE{CONTINUUM_BLUE, GIZA_LS_DASHED, CONTINUUM_LINE_WIDTH};
constexpr Style MARK_STYLE{MARK_GREEN, GIZA_LS_SOLID, THIN_LINE_WIDTH};
constexpr Style ZERO_STYLE{ZERO_GREY, GIZA_LS_DOTTED, THIN_LINE_WIDTH};
constexpr Style AXIS_STYLE{BLACK, GIZA_LS_SOLID, THIN_LINE_WIDTH};

void use(const Style& s) {
  giza_set_colour_index(s.colour.index);
  giza_set_line_style(s.line_style);
  giza_set_line_width(s.line_width);
}

void define_colours() {
  for (const Colour& c : {WHITE, BLACK, MODEL_RED, CONTINUUM_BLUE, MARK_GREEN, ZERO_GREY}) {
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
    case PictureFormat::PNG: return "/png";
    case PictureFormat::PDF: return "/pdf";
    case PictureFormat::SVG: return "/svg";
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
    case PictureFormat::PNG: return head.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
    case PictureFormat::PDF: return head.rfind("%PDF-", 0) == 0;
    case PictureFormat::SVG: return head.find("<svg") != std::string::npos;
  }
  return false;
}

enum class Samples { LINE, LINE_AND_DOTS };

void series_line(const std::vector<double>& x, const std::vector<double>& y, const Style& style,
                 Samples samples) {
  use(style);
  giza_line(int(x.size()), x.data(), y.data());
  if (samples == Samples::LINE_AND_DOTS && x.size() < DOTTED_BELOW) {
    giza_points(int(x.size()), x.data(), y.data(), DOT_SYMBOL);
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
  giza_set_character_height(CHARACTER_HEIGHT);
  double width = 0;
  for (const LegendEntry& e : entries) {
    width += LEGEND_SAMPLE + LEGEND_TEXT_GAP + text_length(e.text) + LEGEND_ENTRY_GAP;
  }
  double x = 0.5 - (width - LEGEND_ENTRY_GAP) / 2;
  const double middle = LEGEND_BASELINE + character_height() / 3;
  for (const LegendEntry& e : entries) {
    use(e.style);
    if (e.upright) {
      const double half = character_height() / 2;
      giza_move(x + LEGEND_SAMPLE / 2, middle - half);
      giza_draw(x + LEGEND_SAMPLE / 2, middle + half);
    } else {
      giza_move(x, middle);
      giza_draw(x + LEGEND_SAMPLE, middle);
    }
    use(AXIS_STYLE);
    x += LEGEND_SAMPLE + LEGEND_TEXT_GAP;
    giza_ptext(x, LEGEND_BASELINE, 0, 0, e.text.c_str());
    x += text_length(e.text) + LEGEND_ENTRY_GAP;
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
  giza_set_character_height(CHARACTER_HEIGHT);
  const double world_per_device = (data.wavelength_range.high - data.wavelength_range.low) /
                                   (PANEL_RIGHT - PANEL_LEFT);
  std::vector<PlacedMark> placed;
  std::vector<Range> extents;
  for (const Mark& m : inside) {
    const std::string label = std::to_string(m.line);
    // Labels are centred on their tick, with a blank's room on each side.
    const double half = (text_length(label) + text_length(" ")) / 2 * world_per_device;
    extents.push_back({m.centre - half, m.centre + half});
    placed.push_back({m.centre, label, 0});
  }
  const std::vector<int> rows = label_rows(extents, LABEL_ROWS);
  for (std::size_t i = 0; i < placed.size(); ++i) placed[i].row = rows[i];
  return placed;
}

void draw_spectrum_panel(const FigureData& data, const std::vector<PlacedMark>& marks) {
  giza_set_viewport(PANEL_LEFT, PANEL_RIGHT, SPECTRUM_BOTTOM, SPECTRUM_TOP);
  const double panel_height = SPECTRUM_TOP - SPECTRUM_BOTTOM;
  giza_set_character_height(CHARACTER_HEIGHT);
  const double row_height = LABEL_ROW_HEIGHT * character_height() / panel_height;
  int rows_used = 0;
  for (const PlacedMark& m : marks) rows_used = std::max(rows_used, m.row + 1);
  const double top_room = marks.empty() ? DATA_MARGIN
                                        : TICK_LENGTH + rows_used * row_height + DATA_MARGIN;
  const Range flux = with_margins(range_of({&data.observation, &data.model, &data.continuum}),
                                  DATA_MARGIN, top_room);
  const Range& wave = data.wavelength_range;
  giza_set_window(wave.low, wave.high, flux.low, flux.high);

  use(AXIS_STYLE);
  giza_box("BCST", 0, 0, "BCNSTV", 0, 0);
  label_flux_axis(data.flux_label, flux);

  series_line(data.wavelength, data.continuum, CONTINUUM_STYLE, Samples::LINE);
  series_line(data.wavelength, data.observation, OBSERVATION_STYLE, Samples::LINE_AND_DOTS);
  series_line(data.wavelength, data.model, MODEL_STYLE, Samples::LINE);

  const double world_per_panel = flux.high - flux.low;
  const double tick_bottom = flux.high - TICK_LENGTH * world_per_panel;
  for (const PlacedMark& m : marks) {
    use(MARK_STYLE);
    giza_move(m.centre, flux.high);
    giza_draw(m.centre, tick_bottom);
    const double baseline = tick_bottom - (m.row + 1) * row_height * world_per_panel;
    giza_ptext(m.centre, baseline, 0, 0.5, m.label.c_str());
  }
}

void draw_residual_panel(const FigureData& data) {
  giza_set_viewport(PANEL_LEFT, PANEL_RIGHT, RESIDUAL_BOTTOM, RESIDUAL_TOP);
  const Range residual = symmetric_about_zero(data.residual, DATA_MARGIN);
  const Range& wave = data.wavelength_range;
  giza_set_window(wave.low, wave.high, residual.low, residual.high);
  use(AXIS_STYLE);
  giza_box("BCNST", 0, 0, "BCNSTV", 0, 0);
  giza_label(data.wavelength_label.c_str(), "", "");
  label_flux_axis(data.residual_label, residual);
  use(ZERO_STYLE);
  giza_move(wave.low, 0);
  giza_draw(wave.high, 0);
  series_line(data.wavelength, data.residual, OBSERVATION_STYLE, Samples::LINE_AND_DOTS);
}

void draw_title(const std::string& title) {
  whole_surface();
  use(AXIS_STYLE);
  giza_set_character_height(TITLE_CHARACTER_HEIGHT);
  giza_ptext(0.5, TITLE_BASELINE, 0, 0.5, title.c_str());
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
  std::vector<LegendEntry> legend{{OBSERVATION_STYLE, "observation"},
                                  {MODEL_STYLE, "model"},
                                  {CONTINUUM_STYLE, "continuum"}};
  if (!marks.empty()) legend.push_back({MARK_STYLE, "component centre, LINE number", true});
  draw_legend(legend);
  giza_close_device();
  return starts_like(file_name, format);
}

}  // namespace kest::figure

#include "outputs/figure/draw_figure.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "outputs/figure/draw_axes.hpp"
#include "outputs/figure/draw_marks.hpp"
#include "outputs/figure/figure_layout.hpp"
#include "outputs/figure/giza_style.hpp"

namespace kest::figure {

namespace {

// Layout on the view surface in normalised device coordinates (0 to 1 across and up): the
// title, the subtitle and the legend at the top, the spectrum panel, and below it the residual
// panel; the margins leave room for the tick numbers and axis labels.
constexpr double panel_left = 0.12;
constexpr double panel_right = 0.97;
constexpr double spectrum_bottom = 0.37;
constexpr double spectrum_top = 0.845;
constexpr double residual_bottom = 0.10;
constexpr double residual_top = 0.325;
constexpr double title_baseline = 0.955;
constexpr double subtitle_baseline = 0.915;
constexpr double legend_baseline = 0.875;

// The title and subtitle take at most this part of the surface's width, drawn down to this
// part of their character height before they are cut.
constexpr double widest_line = 0.96;
constexpr double least_shrink = 0.75;
// The legend, five entries side by side, may shrink further.
constexpr double least_legend_shrink = 0.55;

// Legend entries: a line sample of this length, a gap before its text and a gap after it.
constexpr double legend_sample = 0.04;
constexpr double legend_text_gap = 0.008;
constexpr double legend_entry_gap = 0.03;

// The data of a panel keeps this fraction of the panel free below and above it; the component
// marks take their own room above.
constexpr double data_margin = 0.05;
// The marks take at most this fraction of the spectrum panel's height, so that the data keep
// at least the rest.
constexpr double most_mark_room = 0.55;

// Observed samples are also drawn as dots, and their uncertainties as error bars, when fewer
// than this; more samples show their uncertainties as a band. The model and continuum are
// smooth and stay lines.
constexpr std::size_t dotted_below = 100;
constexpr int dot_symbol = 17;  // a filled circle in the PGPLOT symbol set
// The error bars' end strokes, in character heights.
constexpr double bar_end_length = 0.5;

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

// giza stops drawing at a text that is not ASCII: every other byte becomes '?'.
std::string ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
  }
  return out;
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

// The observation's uncertainty: error bars on few samples, a filled band on many.
void draw_uncertainty(const FigureData& data) {
  const std::size_t n = data.wavelength.size();
  std::vector<double> lower(n), upper(n);
  for (std::size_t i = 0; i < n; ++i) {
    lower[i] = data.observation[i] - data.uncertainty[i];
    upper[i] = data.observation[i] + data.uncertainty[i];
  }
  if (n < dotted_below) {
    use(bar_style);
    giza_set_character_height(label_character_height);
    giza_error_bars_vert(int(n), data.wavelength.data(), lower.data(), upper.data(), bar_end_length);
    return;
  }
  std::vector<double> x(data.wavelength), y(upper);
  x.insert(x.end(), data.wavelength.rbegin(), data.wavelength.rend());
  y.insert(y.end(), lower.rbegin(), lower.rend());
  use(band_style);
  giza_set_fill(GIZA_FILL_SOLID);
  giza_polygon(int(x.size()), x.data(), y.data());
}

struct LegendEntry {
  enum class Sample { line, upright, bar, box };
  Style style;
  std::string text;
  Sample sample = Sample::line;
};

double legend_width(const std::vector<LegendEntry>& entries) {
  double width = -legend_entry_gap;
  for (const LegendEntry& e : entries) width += legend_sample + legend_text_gap + text_length(e.text) + legend_entry_gap;
  return width;
}

void draw_legend(const std::vector<LegendEntry>& entries) {
  whole_surface();
  // On a narrow picture the texts are drawn smaller, down to a limit, to fit.
  double height = label_character_height;
  giza_set_character_height(height);
  while (legend_width(entries) > widest_line && height > label_character_height * least_legend_shrink) {
    height *= 0.95;
    giza_set_character_height(height);
  }
  const double width = legend_width(entries) + legend_entry_gap;
  double x = 0.5 - (width - legend_entry_gap) / 2;
  const double middle = legend_baseline + character_height() / 3;
  const double half = character_height() / 2;
  for (const LegendEntry& e : entries) {
    use(e.style);
    switch (e.sample) {
      case LegendEntry::Sample::line:
        giza_move(x, middle);
        giza_draw(x + legend_sample, middle);
        break;
      case LegendEntry::Sample::upright:
        giza_move(x + legend_sample / 2, middle - half);
        giza_draw(x + legend_sample / 2, middle + half);
        break;
      case LegendEntry::Sample::bar: {
        const double at = x + legend_sample / 2, low = middle - half, high = middle + half;
        giza_error_bars_vert(1, &at, &low, &high, bar_end_length);
        break;
      }
      case LegendEntry::Sample::box:
        giza_set_fill(GIZA_FILL_SOLID);
        giza_rectangle(x, x + legend_sample, middle - half / 2, middle + half / 2);
        break;
    }
    use(axis_style);
    x += legend_sample + legend_text_gap;
    giza_ptext(x, legend_baseline, 0, 0, e.text.c_str());
    x += text_length(e.text) + legend_entry_gap;
  }
}

void draw_spectrum_panel(const FigureData& data, const AxisTicks& wave_ticks) {
  giza_set_viewport(panel_left, panel_right, spectrum_bottom, spectrum_top);
  const Range& wave = data.wavelength_range;
  giza_set_window(wave.low, wave.high, 0, 1);
  const double panel_height = viewport_device().height;
  const MarkPlan marks = plan_marks(data, most_mark_room * panel_height);
  const double mark_room = marks.room / panel_height;
  const Range values = range_of({&data.observation, &data.model, &data.continuum});
  const Range flux = with_margins(values, data_margin, data_margin + mark_room);
  const Range numbered{flux.low, with_margins(values, data_margin, data_margin).high};
  giza_set_window(wave.low, wave.high, flux.low, flux.high);

  if (!data.uncertainty.empty()) draw_uncertainty(data);
  series_line(data.wavelength, data.continuum, continuum_style, Samples::line_only);
  series_line(data.wavelength, data.observation, observation_style, Samples::line_and_dots);
  series_line(data.wavelength, data.model, model_style, Samples::line_only);

  use(axis_style);
  const AxisTicks flux_axis = flux_ticks(numbered);
  draw_frame(wave_ticks, flux_axis);
  number_left_axis(flux_axis, data.flux_label, data.flux_unit);
  draw_marks(marks);
}

void draw_residual_panel(const FigureData& data, const AxisTicks& wave_ticks) {
  giza_set_viewport(panel_left, panel_right, residual_bottom, residual_top);
  const bool in_sigma = !data.uncertainty.empty();
  // In units of sigma the axis shows at least the band of one sigma.
  std::vector<double> values(data.residual);
  if (in_sigma) values.push_back(1.0);
  const Range residual = symmetric_about_zero(values, data_margin);
  const Range& wave = data.wavelength_range;
  giza_set_window(wave.low, wave.high, residual.low, residual.high);
  if (in_sigma) {
    use(band_style);
    giza_set_fill(GIZA_FILL_SOLID);
    giza_rectangle(wave.low, wave.high, -1, 1);
  }
  use(zero_style);
  giza_move(wave.low, 0);
  giza_draw(wave.high, 0);
  series_line(data.wavelength, data.residual, observation_style, Samples::line_and_dots);

  use(axis_style);
  const AxisTicks residual_axis = flux_ticks(residual);
  draw_frame(wave_ticks, residual_axis);
  number_bottom_axis(wave_ticks, data.wavelength_label, data.wavelength_unit);
  number_left_axis(residual_axis, data.residual_label, data.residual_unit);
}

// A line of text centred across the surface at the given height; a line too long for it is
// drawn smaller, down to a limit, and beyond that cut after a word with "..." at its end.
void draw_centred_line(const std::string& text, double baseline, double height) {
  giza_set_character_height(height);
  const double length = text_length(text);
  if (length > widest_line) giza_set_character_height(std::max(height * widest_line / length, height * least_shrink));
  std::string shown = text;
  std::size_t cut = text.size();
  while (text_length(shown) > widest_line && cut > 0) {
    cut = text.find_last_of(' ', cut - 1);
    if (cut == std::string::npos || cut == 0) break;
    shown = text.substr(0, cut) + " ...";
  }
  giza_ptext(0.5, baseline, 0, 0.5, shown.c_str());
}

void draw_titles(const std::string& title, const std::string& subtitle) {
  whole_surface();
  use(axis_style);
  draw_centred_line(title, title_baseline, title_character_height);
  draw_centred_line(subtitle, subtitle_baseline, subtitle_character_height);
}

// The data as drawn: ASCII texts and a wavelength axis of non-zero width.
FigureData prepared(FigureData data) {
  data.wavelength_range = widened_if_empty(data.wavelength_range);
  for (std::string* text : {&data.title, &data.subtitle, &data.wavelength_label, &data.wavelength_unit,
                            &data.flux_label, &data.flux_unit, &data.residual_label, &data.residual_unit}) {
    *text = ascii(*text);
  }
  for (Mark& m : data.marks) m.label = ascii(m.label);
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
  if (!given.uncertainty.empty() && given.uncertainty.size() != n) {
    throw std::invalid_argument("draw_figure: an uncertainty for some samples only");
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

  giza_set_viewport(panel_left, panel_right, residual_bottom, residual_top);
  const AxisTicks wave_ticks = wavelength_ticks(data.wavelength_range);
  draw_spectrum_panel(data, wave_ticks);
  draw_residual_panel(data, wave_ticks);
  draw_titles(data.title, data.subtitle);

  std::vector<LegendEntry> legend{{observation_style, "observation"}};
  if (!data.uncertainty.empty()) {
    legend.push_back({n < dotted_below ? bar_style : band_style, "1\\gs uncertainty",
                      n < dotted_below ? LegendEntry::Sample::bar : LegendEntry::Sample::box});
  }
  legend.push_back({model_style, "model"});
  legend.push_back({continuum_style, "continuum"});
  const bool any_mark = std::any_of(data.marks.begin(), data.marks.end(), [&](const Mark& m) {
    return m.centre >= data.wavelength_range.low && m.centre <= data.wavelength_range.high;
  });
  if (any_mark) legend.push_back({mark_style, "component centre", LegendEntry::Sample::upright});
  draw_legend(legend);
  giza_close_device();
  return starts_like(file_name, format);
}

}  // namespace kest::figure

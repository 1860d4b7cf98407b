#include "outputs/figure/draw_axes.hpp"

#include <algorithm>

#include "outputs/figure/figure_text.hpp"
#include "outputs/figure/giza_style.hpp"

namespace kest::figure {

namespace {

// At most this many labelled ticks on the wavelength axis, and on a flux axis: enough to read
// a value off, few enough to stay apart.
constexpr int most_wavelength_labels = 10;
constexpr int most_flux_labels = 8;
// Neighbouring wavelength numbers keep this many character heights between them; flux numbers
// (upright, one above the other) take this many character heights each.
constexpr double wavelength_number_gap = 2.0;
constexpr double flux_number_pitch = 1.5;
// Displacements from the frame in character heights, as giza measures them: the numbers, and
// the axis labels beyond them (the left label clear of the widest number by this gap).
constexpr double bottom_number_displacement = 1.2;
constexpr double bottom_label_displacement = 2.7;
constexpr double left_number_displacement = 0.7;
constexpr double left_label_gap = 0.6;

double widest_number(const AxisTicks& ticks) {
  double widest = 0;
  for (double v : ticks.values) widest = std::max(widest, text_length_device(tick_text(v, ticks)));
  return widest;
}

double fraction_along(double value, double low, double high) { return (value - low) / (high - low); }

void current_window(double& x1, double& x2, double& y1, double& y2) { giza_get_window(&x1, &x2, &y1, &y2); }

}  // namespace

AxisTicks wavelength_ticks(Range wavelengths) {
  giza_set_character_height(label_character_height);
  const double width = viewport_device().width;
  const double gap = wavelength_number_gap * character_height_device();
  AxisTicks ticks;
  for (int most = most_wavelength_labels; most >= 2; --most) {
    ticks = axis_ticks(wavelengths, most);
    if (double(ticks.values.size()) * (widest_number(ticks) + gap) <= width) break;
  }
  return ticks;
}

AxisTicks flux_ticks(Range numbered) {
  giza_set_character_height(label_character_height);
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  current_window(x1, x2, y1, y2);
  const double part = std::clamp((numbered.high - numbered.low) / (y2 - y1), 0.0, 1.0);
  const double fit = part * viewport_device().height / (flux_number_pitch * character_height_device());
  return axis_ticks(numbered, std::clamp(int(fit), 2, most_flux_labels));
}

void draw_frame(const AxisTicks& x, const AxisTicks& y) {
  giza_box("BCST", x.step, x.minor, "BCST", y.step, y.minor);
}

void number_bottom_axis(const AxisTicks& x, const std::string& quantity, const std::string& unit) {
  giza_set_character_height(label_character_height);
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  current_window(x1, x2, y1, y2);
  for (double v : x.values) {
    giza_annotate("B", bottom_number_displacement, fraction_along(v, x1, x2), 0.5, tick_text(v, x).c_str());
  }
  giza_annotate("B", bottom_label_displacement, 0.5, 0.5, axis_label(quantity, x.power_of_ten, unit).c_str());
}

void number_left_axis(const AxisTicks& y, const std::string& quantity, const std::string& unit) {
  giza_set_character_height(label_character_height);
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  current_window(x1, x2, y1, y2);
  for (double v : y.values) {
    giza_annotate("LV", left_number_displacement, fraction_along(v, y1, y2), 1.0, tick_text(v, y).c_str());
  }
  const double clear = left_number_displacement + widest_number(y) / character_height_device() + left_label_gap;
  giza_annotate("L", clear, 0.5, 0.5, axis_label(quantity, y.power_of_ten, unit).c_str());
}

}  // namespace kest::figure

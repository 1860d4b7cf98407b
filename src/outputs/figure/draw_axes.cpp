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

// The current window's range across (the x axis) or up.
Range window_range(bool across) {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  giza_get_window(&x1, &x2, &y1, &y2);
  return across ? Range{x1, x2} : Range{y1, y2};
}

// The numbers of the ticks on one side of the frame ("B" below, "LV" left and upright), at a
// displacement in character heights, justified as giza's annotations are.
void number_ticks(const AxisTicks& ticks, const char* side, double displacement, double justification) {
  giza_set_character_height(label_character_height);
  const Range axis = window_range(side[0] == 'B');
  for (double v : ticks.values) {
    giza_annotate(side, displacement, (v - axis.low) / (axis.high - axis.low), justification,
                  tick_text(v, ticks).c_str());
  }
}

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
  const Range window = window_range(false);
  const double part = std::clamp((numbered.high - numbered.low) / (window.high - window.low), 0.0, 1.0);
  const double fit = part * viewport_device().height / (flux_number_pitch * character_height_device());
  return axis_ticks(numbered, std::clamp(int(fit), 2, most_flux_labels));
}

void draw_frame(const AxisTicks& x, const AxisTicks& y) {
  giza_box("BCST", x.step, x.minor, "BCST", y.step, y.minor);
}

void number_bottom_axis(const AxisTicks& x, const std::string& quantity, const std::string& unit) {
  number_ticks(x, "B", bottom_number_displacement, 0.5);
  giza_annotate("B", bottom_label_displacement, 0.5, 0.5, axis_label(quantity, x.power_of_ten, unit).c_str());
}

void number_left_axis(const AxisTicks& y, const std::string& quantity, const std::string& unit) {
  number_ticks(y, "LV", left_number_displacement, 1.0);
  const double clear = left_number_displacement + widest_number(y) / character_height_device() + left_label_gap;
  giza_annotate("L", clear, 0.5, 0.5, axis_label(quantity, y.power_of_ten, unit).c_str());
}

}  // namespace kest::figure

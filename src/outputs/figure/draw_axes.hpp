#pragma once
// The frame of a panel with its ticks, the numbers at the labelled ticks and the axis labels,
// on the current viewport and window.
#include <string>

#include "outputs/figure/figure_data.hpp"
#include "outputs/figure/figure_layout.hpp"

namespace kest::figure {

// The labelled ticks of the wavelength axis: as many as fit across the current viewport with
// their numbers apart, at most ten.
AxisTicks wavelength_ticks(Range wavelengths);

// The labelled ticks of a flux axis inside the part numbered of the current window (the
// spectrum panel numbers its data, not the component marks above them): as many as that part
// of the viewport's height holds with their numbers apart, at most eight.
AxisTicks flux_ticks(Range numbered);

// The frame with major and minor ticks on all four sides.
void draw_frame(const AxisTicks& x, const AxisTicks& y);

// The numbers below the frame and the axis label below them: the quantity, with the power of
// ten the numbers leave out and the unit in parentheses (axis_label).
void number_bottom_axis(const AxisTicks& x, const std::string& quantity, const std::string& unit);

// The numbers left of the frame, upright, and the axis label beyond the widest of them.
void number_left_axis(const AxisTicks& y, const std::string& quantity, const std::string& unit);

}  // namespace kest::figure

#pragma once
// The arithmetic of the figure's layout, apart from any drawing: axis ranges, the ticks and
// numbers of an axis, and the places of the component labels.
#include <optional>
#include <string>
#include <vector>

#include "outputs/figure/figure_data.hpp"

namespace kest::figure {

// The smallest and largest of all values of the given series (each series non-empty).
Range range_of(const std::vector<const std::vector<double>*>& series);

// A range of non-zero width: an empty one is widened symmetrically.
Range widened_if_empty(Range r);

// The world range of an axis on which data covering r occupies the part between the fractions
// below and 1 - above of the axis (below + above < 1).
Range with_margins(Range r, double below, double above);

// A range symmetric about zero that holds every value with the fraction margin at both ends.
Range symmetric_about_zero(const std::vector<double>& values, double margin);

// Stacks labels into rows so that labels in one row do not overlap: each label, in the order
// given (ascending left edges), takes the first row whose last label ends left of it, or when
// none does, the row whose last label ends furthest left. Returns the row of every label.
std::vector<int> label_rows(const std::vector<Range>& extents, int rows);

// Whether the labels of every row keep apart, each beginning right of where the one before it
// in its row ends (label_rows shares a row when it runs out of rows).
bool rows_keep_apart(const std::vector<Range>& extents, const std::vector<int>& rows);

// Places labels side by side along an axis as near their marks as they can stay: centres
// (ascending) are where the marks stand, widths the labels' widths; neighbours keep gap apart
// and every label stays inside bounds. The sum of squared shifts is least (the labels keep
// their order). Nothing when the labels and gaps are wider than the bounds.
std::optional<std::vector<double>> spread_labels(const std::vector<double>& centres,
                                                 const std::vector<double>& widths, double gap,
                                                 Range bounds);

// The labelled ticks of an axis: a step of 1, 2 or 5 times a power of ten, the smallest that
// puts at most most_labels ticks in the range, so that a range holds at least four of them when
// most_labels is 10 or more. Numbers far from 1 (the largest end at 10^6 or more, or below
// 0.01) show the value over a power of ten, which the axis label names.
struct AxisTicks {
  double step = 0;             // between labelled ticks, in the axis's units
  int minor = 1;               // minor intervals between two labelled ticks
  int power_of_ten = 0;        // the numbers show value / 10^power_of_ten
  int decimals = 0;            // digits after the point of the numbers shown
  std::vector<double> values;  // the labelled ticks inside the range, ascending
};
AxisTicks axis_ticks(Range r, int most_labels);

// The number shown at a tick value: value / 10^power_of_ten with the ticks' decimals ("0" and
// never "-0" at zero).
std::string tick_text(double value, const AxisTicks& ticks);

}  // namespace kest::figure

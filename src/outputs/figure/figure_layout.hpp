#pragma once
// The arithmetic of the figure's layout, apart from any drawing: axis ranges and the rows of the
// component labels.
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

}  // namespace kest::figure

#include "outputs/figure/figure_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kest::figure {

Range range_of(const std::vector<const std::vector<double>*>& series) {
  Range r{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const std::vector<double>* values : series) {
    for (double v : *values) {
      r.low = std::min(r.low, v);
      r.high = std::max(r.high, v);
    }
  }
  return r;
}

Range widened_if_empty(Range r) {
  if (r.high > r.low) return r;
  // A tenth of the value's size each way, or one unit each way around zero.
  const double half = r.low == 0 ? 1.0 : std::fabs(r.low) * 0.1;
  return {r.low - half, r.high + half};
}

Range with_margins(Range r, double below, double above) {
  r = widened_if_empty(r);
  const double axis = (r.high - r.low) / (1.0 - below - above);
  return {r.low - below * axis, r.high + above * axis};
}

Range symmetric_about_zero(const std::vector<double>& values, double margin) {
  double largest = 0;
  for (double v : values) largest = std::max(largest, std::fabs(v));
  return widened_if_empty(Range{-largest * (1 + margin), largest * (1 + margin)});
}

std::vector<int> label_rows(const std::vector<Range>& extents, int rows) {
  std::vector<double> row_end(std::max(rows, 1), -std::numeric_limits<double>::infinity());
  std::vector<int> chosen;
  chosen.reserve(extents.size());
  for (const Range& e : extents) {
    auto row = std::find_if(row_end.begin(), row_end.end(), [&](double end) { return end < e.low; });
    if (row == row_end.end()) row = std::min_element(row_end.begin(), row_end.end());
    *row = std::max(*row, e.high);
    chosen.push_back(int(row - row_end.begin()));
  }
  return chosen;
}

}  // namespace kest::figure

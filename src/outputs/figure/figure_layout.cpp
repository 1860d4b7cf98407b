#include "outputs/figure/figure_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

bool rows_keep_apart(const std::vector<Range>& extents, const std::vector<int>& rows) {
  std::vector<double> row_end;
  for (std::size_t i = 0; i < extents.size() && i < rows.size(); ++i) {
    const std::size_t row = static_cast<std::size_t>(std::max(rows[i], 0));
    if (row >= row_end.size()) row_end.resize(row + 1, -std::numeric_limits<double>::infinity());
    if (!(row_end[row] < extents[i].low)) return false;
    row_end[row] = extents[i].high;
  }
  return true;
}

std::optional<std::vector<double>> spread_labels(const std::vector<double>& centres,
                                                 const std::vector<double>& widths, double gap,
                                                 Range bounds) {
  const std::size_t n = std::min(centres.size(), widths.size());
  if (n == 0) return std::vector<double>{};
  // With offset[i] the least distance from the first label's centre to label i's, the labels
  // keep apart exactly when y[i] = x[i] - offset[i] never decreases: the least-squares fit of
  // a non-decreasing y to centre[i] - offset[i] (pooling adjacent violators), held inside the
  // bounds, gives the positions.
  std::vector<double> offset(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) offset[i] = offset[i - 1] + (widths[i - 1] + widths[i]) / 2 + gap;
  const double lowest = bounds.low + widths[0] / 2;
  const double highest = bounds.high - widths[n - 1] / 2 - offset[n - 1];
  if (!(lowest <= highest)) return std::nullopt;

  struct Pool {
    double sum;
    std::size_t count;
    double mean() const { return sum / double(count); }
  };
  std::vector<Pool> pools;
  for (std::size_t i = 0; i < n; ++i) {
    pools.push_back({centres[i] - offset[i], 1});
    while (pools.size() > 1 && pools[pools.size() - 2].mean() > pools.back().mean()) {
      const Pool last = pools.back();
      pools.pop_back();
      pools.back().sum += last.sum;
      pools.back().count += last.count;
    }
  }
  std::vector<double> x;
  x.reserve(n);
  for (const Pool& p : pools) {
    const double y = std::clamp(p.mean(), lowest, highest);
    // A label that stays where it is keeps its centre exactly.
    if (p.count == 1 && y == p.mean()) {
      x.push_back(centres[x.size()]);
      continue;
    }
    for (std::size_t k = 0; k < p.count; ++k) x.push_back(y + offset[x.size()]);
  }
  return x;
}

namespace {

// Numbers between these bounds of the larger end's size show without a power of ten.
constexpr double plain_numbers_from = 1e-2;
constexpr double plain_numbers_below = 1e6;

// The number of multiples of step in r, ends included up to a rounding error of a billionth
// of a step.
double multiples_in(Range r, double step) {
  constexpr double rounding = 1e-9;
  return std::floor(r.high / step + rounding) - std::ceil(r.low / step - rounding) + 1;
}

}  // namespace

AxisTicks axis_ticks(Range r, int most_labels) {
  AxisTicks t;
  if (!std::isfinite(r.low) || !std::isfinite(r.high)) return t;
  r = widened_if_empty(r);
  const double largest = std::max(std::fabs(r.low), std::fabs(r.high));
  if (largest >= plain_numbers_below || largest < plain_numbers_from) {
    t.power_of_ten = int(std::floor(std::log10(largest)));
  }
  const double scale = std::pow(10.0, t.power_of_ten);
  const Range shown{r.low / scale, r.high / scale};
  const double most = std::max(most_labels, 1);

  // Steps 10^e, 5 10^(e-1), 2 10^(e-1), 10^(e-1), ... from one at least as wide as the range
  // down to the last that keeps within most_labels.
  constexpr int mantissas[] = {1, 5, 2};
  int exponent = int(std::ceil(std::log10(shown.high - shown.low)));
  int which = 0;
  auto step_of = [&](int e, int m) { return m * std::pow(10.0, e); };
  for (;;) {
    const int next_which = (which + 1) % 3;
    const int next_exponent = next_which == 1 ? exponent - 1 : exponent;
    if (multiples_in(shown, step_of(next_exponent, mantissas[next_which])) > most) break;
    which = next_which;
    exponent = next_exponent;
  }
  const int mantissa = mantissas[which];
  const double step = step_of(exponent, mantissa);
  t.step = step * scale;
  t.minor = mantissa == 2 ? 4 : 5;
  t.decimals = std::max(0, -exponent);
  constexpr double rounding = 1e-9;
  const double first = std::ceil(shown.low / step - rounding);
  const double last = std::floor(shown.high / step + rounding);
  for (double i = first; i <= last; ++i) t.values.push_back(i * step * scale);
  return t;
}

std::string tick_text(double value, const AxisTicks& ticks) {
  const double shown = value / std::pow(10.0, ticks.power_of_ten);
  // Within a millionth of a step of zero the number is zero.
  const double step = ticks.step / std::pow(10.0, ticks.power_of_ten);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", ticks.decimals, std::fabs(shown) < step * 1e-6 ? 0.0 : shown);
  return text;
}

}  // namespace kest::figure

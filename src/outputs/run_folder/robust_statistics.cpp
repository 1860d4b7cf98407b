/*
 * Median by partial selection, and a spread that scales the median absolute deviation about a
 * given centre; robust_spread reuses median.
 */
#include "outputs/run_folder/robust_statistics.hpp"

#include <algorithm>
#include <cmath>

namespace kest::run_folder {

double median(std::vector<double> values) {
  const std::size_t half = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<long>(half), values.end());
  const double upper = values[half];
  if (values.size() % 2 == 1) return upper;
  // After nth_element no value before half exceeds values[half], so their maximum is the lower
  // middle value: {4,1,3,2} gives 2 and 3, median 2.5.
  const double lower = *std::max_element(values.begin(), values.begin() + static_cast<long>(half));
  return 0.5 * (lower + upper);
}

double robust_spread(const std::vector<double>& values, double center) {
  std::vector<double> deviations;
  deviations.reserve(values.size());
  for (double v : values) deviations.push_back(std::fabs(v - center));
  return mad_to_sigma * median(std::move(deviations));
}

}  // namespace kest::run_folder

#pragma once
// The component marks at the top of the spectrum panel: a tick at each centre inside the
// wavelength axis with its label. Labels that fit side by side in up to two rows stand level
// under their ticks (moved inside the axis at its ends); otherwise they stand upright, spread apart along the axis, each joined to
// its tick by a leader line; and when even that does not fit, the ticks go without labels.
#include <string>
#include <vector>

#include "outputs/figure/figure_data.hpp"

namespace kest::figure {

struct MarkPlan {
  enum class Labels { level, upright, none };
  struct Placed {
    double centre = 0;   // the tick's wavelength
    std::string label;
    int row = 0;         // level labels: the row under the tick
    double label_x = 0;  // the wavelength of the label's middle
  };
  Labels labels = Labels::none;
  std::vector<Placed> marks;  // inside the axis, left to right
  double room = 0;            // device units (pixels) the marks take below the panel's top edge
  double longest = 0;         // upright labels: the longest one's length in device units
};

// Plans the marks of data inside the current viewport (the spectrum panel), whose window
// spans data.wavelength_range across.
MarkPlan plan_marks(const FigureData& data);

// Draws the planned marks into the current viewport and window.
void draw_marks(const MarkPlan& plan);

}  // namespace kest::figure

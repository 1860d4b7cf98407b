#pragma once
// The component marks at the top of the spectrum panel: a tick at each centre inside the
// wavelength axis with its label. Labels that fit side by side in up to two rows stand level
// under their ticks (moved inside the axis at its ends); otherwise they stand upright, spread apart along the axis, each joined to
// its tick by a leader line; and when even that does not fit, the ticks go without labels.
// Labels that would take too much of the panel's height are cut or drawn smaller first.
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
  double shrink = 1;          // the part of the labels' character height they are drawn at
};

// Plans the marks of data inside the current viewport (the spectrum panel), whose window
// spans data.wavelength_range across, in at most most_room device units below the top edge:
// labels too long for it are drawn smaller, down to 0.8 of their height, and then, at each
// height in turn, upright ones cut after a word ("..."); labels that still do not fit are left
// out.
MarkPlan plan_marks(const FigureData& data, double most_room);

// Draws the planned marks into the current viewport and window.
void draw_marks(const MarkPlan& plan);

}  // namespace kest::figure

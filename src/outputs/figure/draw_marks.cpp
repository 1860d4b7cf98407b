#include "outputs/figure/draw_marks.hpp"

#include <algorithm>
#include <optional>

#include "outputs/figure/figure_layout.hpp"
#include "outputs/figure/giza_style.hpp"

namespace kest::figure {

namespace {

// In character heights of the marks' labels: the ticks' length; the height of a row of level
// labels; for upright labels the room between them and the panel's top edge and between them
// and their leaders, the height over which a leader runs from its label to its tick, and the
// width a label takes across with the gap to its neighbour.
constexpr double tick_length = 1.0;
constexpr double row_height = 1.3;
constexpr double upright_clearance = 0.4;
constexpr double leader_height = 1.2;
constexpr double upright_width = 0.8;
constexpr double upright_gap = 0.3;
// An upright text's glyphs lie left of its baseline, about this many character heights wide:
// the baseline stands half of it right of where the label is centred.
constexpr double glyph_height = 0.7;
// Level labels stack in at most two rows: in more, which label belongs to which tick is hard
// to see.
constexpr int level_rows = 2;
// Level labels keep a blank's width apart.
const std::string blank = " ";

// Labels too long for the room drawn at these parts of their character height in turn.
constexpr double label_shrinks[] = {1.0, 0.9, 0.8};

double label_height(double shrink) {
  giza_set_character_height(mark_character_height * shrink);
  return character_height_device();
}

// An upright label within the length available: as it is, or cut after a word with "..."
// (markup escapes hold no blank, so no cut splits one); nothing when its first word is too long.
std::optional<std::string> within(const std::string& label, double available) {
  if (text_length_device(label) <= available) return label;
  for (std::size_t cut = label.size(); cut > 0;) {
    cut = label.find_last_of(' ', cut - 1);
    if (cut == std::string::npos || cut == 0) return std::nullopt;
    std::string shorter = label.substr(0, cut) + "...";
    if (text_length_device(shorter) <= available) return shorter;
  }
  return std::nullopt;
}

// The plan at one character height within most_room (cutting long upright labels when
// allowed), or labels none when they do not fit.
MarkPlan plan_at(const std::vector<Mark>& inside, Range wave, double shrink, double most_room, bool cut) {
  MarkPlan plan;
  plan.shrink = shrink;
  const double ch = label_height(shrink);
  const double width_device = viewport_device().width;
  const double world_per_device = (wave.high - wave.low) / width_device;
  for (const Mark& m : inside) plan.marks.push_back({m.centre, m.label, 0, m.centre});

  // Level, under their ticks, a blank's room on each side; a label that would reach beyond
  // an end of the axis moves inside it.
  std::vector<Range> extents;
  const double space = text_length_device(blank);
  for (MarkPlan::Placed& p : plan.marks) {
    const double half = (text_length_device(p.label) + space) / 2 * world_per_device;
    const double leftmost = wave.low + half, rightmost = wave.high - half;
    p.label_x = leftmost <= rightmost ? std::clamp(p.centre, leftmost, rightmost) : (wave.low + wave.high) / 2;
    extents.push_back({p.label_x - half, p.label_x + half});
  }
  const std::vector<int> rows = label_rows(extents, level_rows);
  if (rows_keep_apart(extents, rows)) {
    plan.labels = MarkPlan::Labels::level;
    int used = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      plan.marks[i].row = rows[i];
      used = std::max(used, rows[i] + 1);
    }
    plan.room = (tick_length + used * row_height) * ch;
    return plan;
  }

  // Upright, spread along the axis, long labels cut to the room there is.
  const double fixed_room = (2 * upright_clearance + leader_height + tick_length) * ch;
  plan.labels = MarkPlan::Labels::none;
  plan.room = tick_length * ch;
  std::vector<double> centres, widths;
  for (MarkPlan::Placed& p : plan.marks) {
    const std::optional<std::string> label =
        cut ? within(p.label, most_room - fixed_room) : std::optional<std::string>(p.label);
    if (!label) return plan;
    p.label = *label;
    centres.push_back((p.centre - wave.low) / world_per_device);
    widths.push_back(upright_width * ch);
    plan.longest = std::max(plan.longest, text_length_device(p.label));
  }
  const auto spread = spread_labels(centres, widths, upright_gap * ch, Range{0, width_device});
  if (!spread) return plan;
  plan.labels = MarkPlan::Labels::upright;
  for (std::size_t i = 0; i < plan.marks.size(); ++i) plan.marks[i].label_x = wave.low + (*spread)[i] * world_per_device;
  plan.room = fixed_room + plan.longest;
  return plan;
}

}  // namespace

MarkPlan plan_marks(const FigureData& data, double most_room) {
  const Range& wave = data.wavelength_range;
  std::vector<Mark> inside;
  for (const Mark& m : data.marks) {
    if (m.centre >= wave.low && m.centre <= wave.high) inside.push_back(m);
  }
  std::stable_sort(inside.begin(), inside.end(), [](const Mark& a, const Mark& b) { return a.centre < b.centre; });
  if (inside.empty()) return {};
  // Whole labels first, smaller if need be; then cut ones.
  MarkPlan plan;
  for (bool cut : {false, true}) {
    for (double shrink : label_shrinks) {
      plan = plan_at(inside, wave, shrink, most_room, cut);
      if (plan.labels != MarkPlan::Labels::none && plan.room <= most_room) return plan;
    }
  }
  // No labels even at the smallest height: the ticks alone.
  plan.labels = MarkPlan::Labels::none;
  plan.room = tick_length * label_height(plan.shrink);
  return plan;
}

void draw_marks(const MarkPlan& plan) {
  if (plan.marks.empty()) return;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  giza_get_window(&x1, &x2, &y1, &y2);
  const double ch = label_height(plan.shrink);
  const ViewportSize size = viewport_device();
  const double world_per_device_up = (y2 - y1) / size.height;
  const double world_per_device_across = (x2 - x1) / size.width;
  auto down = [&](double length) { return y2 - length * world_per_device_up; };
  use(mark_style);

  switch (plan.labels) {
    case MarkPlan::Labels::level:
    case MarkPlan::Labels::none:
      for (const MarkPlan::Placed& m : plan.marks) {
        giza_move(m.centre, y2);
        giza_draw(m.centre, down(tick_length * ch));
        if (plan.labels == MarkPlan::Labels::level) {
          const double baseline = down((tick_length + (m.row + 1) * row_height) * ch);
          giza_ptext(m.label_x, baseline, 0, 0.5, m.label.c_str());
        }
      }
      return;
    case MarkPlan::Labels::upright: {
      // From the top edge down: clearance, the labels (bottom-aligned), clearance, leaders,
      // ticks.
      const double label_foot = upright_clearance * ch + plan.longest;
      const double leader_top = label_foot + upright_clearance * ch;
      const double tick_top = leader_top + leader_height * ch;
      const double tick_foot = tick_top + tick_length * ch;
      const double baseline_shift = glyph_height / 2 * ch * world_per_device_across;
      for (const MarkPlan::Placed& m : plan.marks) {
        giza_move(m.label_x, down(leader_top));
        giza_draw(m.centre, down(tick_top));
        giza_draw(m.centre, down(tick_foot));
        giza_ptext(m.label_x + baseline_shift, down(label_foot), 90, 0, m.label.c_str());
      }
      return;
    }
  }
}

}  // namespace kest::figure

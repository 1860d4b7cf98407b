/*
 * Reads the component records of fsm.txt in one of two ways. The first fills a single
 * ComponentRecord at a time. The second reads them all as ComponentText values, each keeping where
 * every value stands, which fields its text held, its trailing label and a running record count.
 * Both ways bind the fields through items_of, so they agree on which value goes to which field.
 */
#include "inputs/component_records.hpp"

#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace kest {

namespace {

// The values stand in a record in this order, and both readers depend on it; reordering it moves
// values into other fields.
std::array<ReadItem, component_fields> items_of(ComponentRecord& r) {
  return {r.KIND, r.SHAPE, r.CODE3, r.WIDTH, r.WIDTH2, r.TAU, r.AMPL, r.AMPL0, r.SHIFT,
          r.CODE4, r.WAVE0, r.EXTRA1, r.EXTRA2};
}

// The rest of a record's last line without the blanks and tabs around it.
std::string label_of(std::string_view rest) {
  // Example: rest "  H-alpha \t" gives first 2 and last non-blank 8, so 7 characters, "H-alpha"; a
  // rest of only blanks or nothing gives an empty label.
  const std::size_t first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  return std::string(rest.substr(first, rest.find_last_not_of(" \t") - first + 1));
}

}  // namespace

void read_component_record(RecordContext& context, int unit, ComponentRecord& r) {
  const std::array<ReadItem, component_fields> items = items_of(r);
  read_list_with_spans(context, unit, items, {});
}

std::vector<ComponentText> read_component_texts(RecordContext& context) {
  const int unit = component_file.unit;
  std::vector<ComponentText> texts;
  std::int32_t NLINE = 0;
  while (!AT_END(context, unit)) {
    ComponentText t;
    // items_of binds into t.text.values, so the read fills the very record that is pushed below.
    const std::array<ReadItem, component_fields> items = items_of(t.text.values);
    std::string rest;
    read_list_with_spans(context, unit, items, t.spans, {}, &rest);
    t.label = label_of(rest);
    // A field counts as held only when its span shows a value was assigned; the others keep the
    // defaults of a fresh ComponentText.
    for (std::size_t k = 0; k < component_fields; ++k) t.text.held[k] = t.spans[k].assigned();
    NLINE = next_record_count(NLINE);
    t.text.NLINE = NLINE;
    // Ending the list needs KIND to be held in this record's own text, not left at its default;
    // the end record is still kept in texts.
    const bool last = kind_of(t.values().KIND) == Kind::end_of_list && t.holds(ComponentField::KIND);
    texts.push_back(t);
    if (last) break;
  }
  return texts;
}

std::vector<RecordText> record_texts_of(const std::vector<ComponentText>& texts) {
  std::vector<RecordText> records;
  records.reserve(texts.size());
  for (const ComponentText& t : texts) records.push_back(t.text);
  return records;
}

}  // namespace kest

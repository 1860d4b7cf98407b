/*
 * Builds the figure's title, wavelength axis quantity and mark labels from a run's notes and
 * records, each returned as literal giza text.
 */
#include "commands/plot/figure_texts.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "outputs/figure/figure_text.hpp"

namespace kest::plot {

namespace {

std::string lower_case(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string trimmed(std::string_view text) { return spectrum_notes::trimmed(text); }

}  // namespace

std::string mark_label(const std::string& record_label, std::int32_t NLINE) {
  // Without a comma, colon or semicolon, find_first_of gives npos and the whole label is kept
  // before trimming.
  std::string name = trimmed(std::string_view(record_label).substr(0, record_label.find_first_of(",:;")));
  if (name.size() > mark_label_length) {
    // E.g. "Fe II multiplet 42 blend" has its last blank within 20 characters at index 18 and
    // becomes "Fe II multiplet 42..."; with no blank, or one only at the start, the cut falls at
    // 20 characters.
    const std::size_t blank = name.find_last_of(" \t", mark_label_length);
    name = trimmed(name.substr(0, blank != std::string::npos && blank > 0 ? blank : mark_label_length)) + "...";
  }
  if (name.empty()) return "LINE " + std::to_string(NLINE);
  return figure::literal_text(name);
}

std::string figure_title(const SpectrumNotes& notes, const std::string& run_title, const std::string& folder_name) {
  const std::string object = trimmed(notes.object);
  const std::string title = trimmed(run_title);
  std::string text;
  // The test is case-insensitive: object "M31" with title "m31 spectrum" gives the title alone.
  if (!object.empty() && !title.empty()) {
    text = lower_case(title).find(lower_case(object)) != std::string::npos ? title : object + ": " + title;
  } else if (!object.empty()) {
    text = object;
  } else if (!title.empty()) {
    text = title;
  } else if (!trimmed(notes.source).empty()) {
    text = trimmed(notes.source);
  } else {
    text = "main10 run in " + folder_name;
  }
  return figure::literal_text(text);
}

std::string wavelength_quantity(const SpectrumNotes& notes) {
  const std::string kind = lower_case(trimmed(notes.wavelengths));
  if (kind == "air") return "air wavelength";
  if (kind == "vacuum" || kind == "vac") return "vacuum wavelength";
  return "wavelength";
}

}  // namespace kest::plot
